// The file skin's files across reloads: an unchanged file is read and decoded once, a changed
// one again; and what fails to load is told to the program, once while it fails.
#include "KorvelFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include "core/PropInfo.h"
#include "graphics/ImageFiles.h"
#include "streaming/FormStream.h"

namespace {
namespace fs = std::filesystem;

// Dates a file Age ago (whole seconds when Nanoseconds is 0), as a file written long ago is.
void Date(const fs::path& File, std::chrono::seconds Age, long Nanoseconds = 123456789) {
    timespec Now{};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    const timespec Times[2] = {{Now.tv_sec - Age.count(), Nanoseconds},
                               {Now.tv_sec - Age.count(), Nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, File.c_str(), Times, 0), 0) << File;
}
void DateAll(const fs::path& Dir, std::chrono::seconds Age = std::chrono::hours(1)) {
    for (const auto& E : fs::directory_iterator(Dir)) Date(E.path(), Age);
}
// Waits until the files changed so far have settled: a file changed within the last tick of the
// file clock is read at each load.
void WaitSettled() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

std::string Bytes(const TBitmap& B) {
    std::vector<uint8_t> Data;
    B.SaveToStream(Data);
    return std::string(Data.begin(), Data.end());
}

// The first bytes of a PNG file, as a drawing program saves one under a .bmp name.
constexpr char PngHead[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0";
const std::string PngBytes(PngHead, sizeof PngHead - 1);

TColor PixelOf(const TBitmap* B, int X, int Y) {
    return const_cast<TBitmap*>(B)->Canvas()->Pixel(X, Y);
}

struct TTold {
    std::string File, Reason;
    bool operator==(const TTold&) const = default;
};
std::ostream& operator<<(std::ostream& Os, const TTold& T) {
    return Os << T.File << ": " << T.Reason;
}
} // namespace

class KorvelSkinFilesTest : public KorvelTest {
protected:
    // Twelve pieces, each I + 1 pixels wide in its own colour, the background 1024 x 1024
    // (3 MB as a file), all dated an hour ago.
    void WriteSkin(const fs::path& Folder, TColor Tint = 0) {
        fs::create_directories(Folder);
        for (int I = 0; I < SkinPieceCount; ++I) {
            const bool Big = I == spBackground;
            SaveBitmap(*SolidBitmap(Big ? 1024 : I + 1, Big ? 1024 : 2,
                                    static_cast<TColor>(RGB(I * 20, 100, 7) ^ Tint)),
                       Folder / (std::string(SkinPieceNames[static_cast<size_t>(I)]) + ".bmp"));
        }
        DateAll(Folder);
        WaitSettled();
    }
    fs::path PieceFile(TSkinPiece P) const {
        return Dir / (std::string(SkinPieceNames[P]) + ".bmp");
    }
    void Listen() {
        K->OnSkinLoadError = [this](TObject* Sender, const std::string& File,
                                    const std::string& Reason) {
            EXPECT_EQ(Sender, K);
            Told.push_back({File, Reason});
        };
    }
    // The writes that reload the skin, as a form's stored values make them at start-up.
    void Reload() {
        K->SetACaption("Reloaded");
        K->SetAC(30);
        K->SetATp(20);
        K->SetATv(4);
        K->SetATC(true);
        K->SetATranspColor(clLime);
        K->SetATypeSkin(tsFile);
    }
    std::vector<TTold> Told;
};

TEST_F(KorvelSkinFilesTest, AnUnchangedFileIsReadOnceWhateverTheReloads) {
    WriteSkin(Dir);
    Show();
    K->SetBitmapDir(DirPath());
    std::vector<std::string> Loaded;
    for (int I = 0; I < SkinPieceCount; ++I) Loaded.push_back(Bytes(*K->SkinBitmaps(I)));

    const int64_t Before = ImageFiles::ProcessBytesRead();
    for (int Round = 0; Round < 3; ++Round) Reload();
    // The same files by another path (the program's absolute path for a stored relative one).
    K->SetBitmapDir(DirPath() + "/.");
    Reload();
    Settle();
    // Twenty-nine loads of a 3 MB background would read 87 MB.
    EXPECT_LT(ImageFiles::ProcessBytesRead() - Before, 256 << 10);
    // Every reload shows what the files hold.
    for (int I = 0; I < SkinPieceCount; ++I)
        EXPECT_EQ(Bytes(*K->SkinBitmaps(I)), Loaded[static_cast<size_t>(I)])
            << SkinPieceNames[static_cast<size_t>(I)];
    EXPECT_EQ(Shown(400, 300), PixelOf(K->SkinBitmaps(spBackground), 0, 0));
}

TEST_F(KorvelSkinFilesTest, AChangedFileIsReadAgain) {
    // Background is 16 x 16 blue, dated an hour ago; each change keeps what it can of its
    // identity, so that only what is left tells the change.
    const fs::path File = PieceFile(spBackground);
    const std::string Blue = Bytes(*SolidBitmap(16, 16, clBlue));
    const std::string Red = Bytes(*SolidBitmap(16, 16, clRed));
    struct stat Old {};
    auto KeepTimes = [&] {
        const timespec Times[2] = {Old.st_atim, Old.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, File.c_str(), Times, 0), 0);
    };
    const std::pair<const char*, std::function<void()>> Changes[] = {
        // The same inode, size and times: only the time of the change differs.
        {"rewritten in place, its times put back",
         [&] {
             std::ofstream(File, std::ios::binary | std::ios::in | std::ios::out) << Red;
             KeepTimes();
         }},
        // Another inode, the same size and modification time.
        {"replaced by another file",
         [&] {
             const fs::path Other = Dir / "other.tmp";
             std::ofstream(Other, std::ios::binary) << Red;
             fs::rename(Other, File);
             KeepTimes();
         }},
        {"rewritten, dated another hour",
         [&] {
             std::ofstream(File, std::ios::binary | std::ios::trunc) << Red;
             Date(File, std::chrono::hours(2));
         }},
        // Written now and not dated back: twice in a row within a tick of the file clock.
        {"written just now",
         [&] { std::ofstream(File, std::ios::binary | std::ios::trunc) << Red; }},
    };
    for (const auto& [Name, Change] : Changes) {
        SCOPED_TRACE(Name);
        std::ofstream(File, std::ios::binary | std::ios::trunc) << Blue;
        Date(File, std::chrono::hours(1));
        ASSERT_EQ(::stat(File.c_str(), &Old), 0);
        WaitSettled();
        K->SetBitmapDir(DirPath());
        ASSERT_EQ(PixelOf(K->SkinBitmaps(spBackground), 0, 0), clBlue);
        K->SetACaption("x");
        ASSERT_EQ(PixelOf(K->SkinBitmaps(spBackground), 0, 0), clBlue);
        Change();
        K->SetACaption("x");
        EXPECT_EQ(PixelOf(K->SkinBitmaps(spBackground), 0, 0), clRed);
    }
}

TEST_F(KorvelSkinFilesTest, AFileReplacedByOneThatFailsLeavesItsPieceEmpty) {
    WriteSkin(Dir);
    K->SetBitmapDir(DirPath());
    ASSERT_FALSE(K->SkinBitmaps(spBackground)->Empty());
    std::ofstream(PieceFile(spBackground), std::ios::binary | std::ios::trunc) << PngBytes;
    K->SetACaption("x");
    EXPECT_TRUE(K->SkinBitmaps(spBackground)->Empty());
    fs::remove(PieceFile(spClose));
    K->SetACaption("x");
    EXPECT_TRUE(K->SkinBitmaps(spClose)->Empty());
    EXPECT_EQ(K->SkinBitmaps(spMinimize)->Width(), spMinimize + 1);
}

TEST_F(KorvelSkinFilesTest, AnotherFolderIsReadAndTheFirstAgainOnTheWayBack) {
    const fs::path A = Dir / "a", B = Dir / "b";
    WriteSkin(A);
    WriteSkin(B, 0xFF);
    for (const fs::path* Folder : {&A, &B, &A}) {
        K->SetBitmapDir(Folder->string());
        for (int I = 0; I < SkinPieceCount; ++I)
            EXPECT_EQ(PixelOf(K->SkinBitmaps(I), 0, 0),
                      static_cast<TColor>(RGB(I * 20, 100, 7) ^ (Folder == &B ? 0xFF : 0)))
                << *Folder << " " << SkinPieceNames[static_cast<size_t>(I)];
    }
}

TEST_F(KorvelSkinFilesTest, AFileIsReadAtEachLoadUntilItHasSettled) {
    // Against a clock set to a time after the file's last change (or before it, as a clock put
    // back is).
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    struct stat St {};
    ASSERT_EQ(::stat(PieceFile(spLeftTop).c_str(), &St), 0);
    const std::pair<int64_t, int64_t> Cases[] = {// milliseconds after the change, reads
                                                 {5, 3},
                                                 {25, 1},
                                                 {3600 * 1000, 1},
                                                 {-1000, 3}};
    for (const auto& [After, Reads] : Cases) {
        SCOPED_TRACE(After);
        TSkinPieceMemo Memo([&, After = After] {
            const int64_t Ns = int64_t{St.st_ctim.tv_nsec} + After * 1'000'000;
            return timespec{
                St.st_ctim.tv_sec + Ns / 1'000'000'000 - (Ns < 0 ? 1 : 0),
                static_cast<long>((Ns % 1'000'000'000 + 1'000'000'000) % 1'000'000'000)};
        });
        TBitmap Piece;
        std::array<TBitmap, SkinPieceCount> Rest;
        std::array<TBitmap*, SkinPieceCount> Pieces{};
        for (size_t I = 0; I < Pieces.size(); ++I) Pieces[I] = I == 0 ? &Piece : &Rest[I];
        for (int Load = 0; Load < 3; ++Load) {
            LoadSkinPieces(Pieces, DirPath(), {}, &Memo);
            EXPECT_EQ(Piece.Width(), 4);
        }
        EXPECT_EQ(Memo.FilesRead(), Reads); // the missing files are not read
    }
}

TEST(SkinPieceMemo, AFileHasSettledOnceTheTickOfItsClockHasPassed) {
    // A time with nanoseconds moves in ticks of 10 ms at most; one of whole seconds in steps of
    // up to two.
    struct TCase {
        timespec Changed, Now;
        bool Settled;
    };
    const TCase Cases[] = {
        {{100, 500'000'000}, {100, 515'000'000}, false},
        {{100, 500'000'000}, {100, 520'000'000}, true},
        {{100, 990'000'000}, {101, 5'000'000}, false},
        {{100, 990'000'000}, {101, 10'000'000}, true},
        {{100, 0}, {101, 900'000'000}, false},
        {{100, 0}, {102, 0}, true},
        {{100, 500'000'000}, {99, 0}, false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(TSkinPieceMemo::Settled(C.Changed, C.Now), C.Settled)
            << C.Changed.tv_sec << "." << C.Changed.tv_nsec << " at " << C.Now.tv_sec << "."
            << C.Now.tv_nsec;
}

TEST_F(KorvelSkinFilesTest, ARefusedFileAndAScaledPieceOfTheWrongSizeAreNotReadAgain) {
    WriteSkin(Dir);
    std::ofstream(PieceFile(spClose), std::ios::binary | std::ios::trunc) << PngBytes;
    SaveBitmap(*SolidBitmap(2, 4, clRed), Dir / "LeftTop@2x.bmp");   // 2 times 1 x 2
    SaveBitmap(*SolidBitmap(4, 3, clRed), Dir / "CenterTop@2x.bmp"); // not 2 times 2 x 2
    SaveBitmap(*SolidBitmap(24, 4, clRed), Dir / "Close@2x.bmp");    // its 1x piece refused
    WaitSettled();
    std::array<TBitmap, SkinPieceCount> One, Two;
    std::array<TBitmap*, SkinPieceCount> OneP{}, TwoP{};
    for (size_t I = 0; I < One.size(); ++I) {
        OneP[I] = &One[I];
        TwoP[I] = &Two[I];
    }
    TSkinPieceMemo Memo;
    for (int Load = 0; Load < 3; ++Load) {
        SCOPED_TRACE(Load);
        std::vector<std::pair<int, int>> Failed;
        LoadSkinPieces(
            OneP, TwoP, DirPath(), 2,
            [&](int I, int Scale, const std::exception_ptr&) { Failed.emplace_back(I, Scale); },
            &Memo);
        EXPECT_EQ(Failed,
                  (std::vector<std::pair<int, int>>{{spCenterTop, 2}, {spClose, 1}, {spClose, 2}}));
        EXPECT_EQ(Two[spLeftTop].Width(), 2);
        EXPECT_TRUE(Two[spCenterTop].Empty());
        EXPECT_TRUE(One[spClose].Empty());
        // Twelve 1x files (one refused) and two @2x files; Close@2x.bmp is not read.
        EXPECT_EQ(Memo.FilesRead(), 14);
    }
}

// ---------------------------------------------------------------------------------------------
// OnSkinLoadError

TEST_F(KorvelSkinFilesTest, EachFailingFileIsToldOnceWhileItFails) {
    WriteSkin(Dir);
    std::ofstream(PieceFile(spBackground), std::ios::binary | std::ios::trunc) << PngBytes;
    fs::remove(PieceFile(spCenterTop));
    Listen();
    K->SetBitmapDir(DirPath());
    Reload();
    Reload();
    const std::string Top = PieceFile(spCenterTop).string(),
                      Back = PieceFile(spBackground).string();
    ASSERT_EQ(Told.size(), 2u) << ::testing::PrintToString(Told);
    EXPECT_EQ(Told[0].File, Top);
    EXPECT_NE(Told[0].Reason.find("No such file or directory"), std::string::npos) << Told[0];
    EXPECT_EQ(Told[1].File, Back);
    EXPECT_NE(Told[1].Reason.find("Invalid bitmap image"), std::string::npos) << Told[1];
    const TTold BackTold = Told[1];

    // Mended, nothing to tell; broken again, told again.
    Told.clear();
    SaveBitmap(*SolidBitmap(4, 4, clBlue), Back);
    Reload();
    EXPECT_TRUE(Told.empty());
    std::ofstream(Back, std::ios::binary | std::ios::trunc) << PngBytes;
    Reload();
    EXPECT_EQ(Told, std::vector<TTold>{BackTold});

    // Changed and failing still, told again.
    Told.clear();
    WaitSettled();
    Reload();
    EXPECT_TRUE(Told.empty());
    std::ofstream(Back, std::ios::binary | std::ios::app) << "more";
    Reload();
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0].File, Back);
}

TEST_F(KorvelSkinFilesTest, AFolderThatCannotBeReadIsToldOnceForAllItsFiles) {
    std::ofstream(Dir / "file") << "not a folder";
    const std::pair<fs::path, const char*> Folders[] = {
        {Dir / "nowhere", "cannot read the skin folder: No such file or directory"},
        {Dir / "file", "cannot read the skin folder: Not a directory"},
    };
    Listen();
    for (const auto& [Folder, Why] : Folders) {
        SCOPED_TRACE(Folder);
        Told.clear();
        K->SetBitmapDir(Folder.string());
        Reload();
        EXPECT_EQ(Told, (std::vector<TTold>{{Folder.string(), Why}}));
    }
    // The folder comes, then goes again.
    Told.clear();
    WriteSkin(Dir / "nowhere");
    K->SetBitmapDir((Dir / "nowhere").string());
    Reload();
    EXPECT_TRUE(Told.empty());
    fs::remove_all(Dir / "nowhere");
    Reload();
    EXPECT_EQ(Told, (std::vector<TTold>{{(Dir / "nowhere").string(), Folders[0].second}}));
}

TEST_F(KorvelSkinFilesTest, EveryFolderSetTellsItsFailuresAgain) {
    const fs::path A = Dir / "a", B = Dir / "b";
    WriteSkin(A);
    WriteSkin(B);
    fs::remove(A / "Close.bmp");
    fs::remove(B / "LeftTop.bmp");
    Listen();
    std::vector<std::string> Files;
    for (const fs::path* Folder : {&A, &A, &B, &A}) {
        Told.clear();
        K->SetBitmapDir(Folder->string());
        for (const TTold& T : Told) Files.push_back(T.File);
    }
    EXPECT_EQ(Files,
              (std::vector<std::string>{(A / "Close.bmp").string(), (B / "LeftTop.bmp").string(),
                                        (A / "Close.bmp").string()}));
}

TEST_F(KorvelSkinFilesTest, WithoutAHandlerOrAFolderNothingIsToldOrKept) {
    // The component's first reloads come before the program sets its folder: the files tried
    // then ("/LeftTop.bmp", ...) are none of the program's.
    Listen();
    K->SetACaption("Before the folder");
    EXPECT_TRUE(Told.empty());
    WriteSkin(Dir);
    fs::remove(PieceFile(spRightDown));
    K->OnSkinLoadError = nullptr;
    K->SetBitmapDir(DirPath());
    EXPECT_TRUE(K->SkinBitmaps(spRightDown)->Empty());
    // Told at the first load the handler hears.
    Listen();
    K->SetACaption("x");
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told.front().File, PieceFile(spRightDown).string());
}

TEST_F(KorvelSkinFilesTest, AHandlerThatSetsAnotherFolderEndsTheTellingOfTheFirst) {
    const fs::path Broken = Dir / "broken", Good = Dir / "good";
    WriteSkin(Good);
    fs::create_directories(Broken);
    std::ofstream(Broken / "LeftTop.bmp") << "no bitmap";
    std::ofstream(Broken / "Close.bmp") << "no bitmap";
    K->OnSkinLoadError = [&](TObject*, const std::string& File, const std::string&) {
        Told.push_back({File, ""});
        K->SetBitmapDir(Good.string());
    };
    K->SetBitmapDir(Broken.string());
    EXPECT_EQ(Told, (std::vector<TTold>{{(Broken / "LeftTop.bmp").string(), ""}}));
    EXPECT_EQ(K->DirImage(), Good.string());
    EXPECT_EQ(K->SkinBitmaps(spClose)->Width(), spClose + 1);
}

namespace {
// A form whose description binds the component's event to its method SkinFailed.
class TSkinEventForm : public TForm {
    KORVEL_CLASS_INFO
public:
    using TForm::TForm;
    void SkinFailed(TObject*, const std::string& File, const std::string& Reason) {
        Told.push_back({File, Reason});
    }
    std::vector<TTold> Told;
};

const TClassInfo& TSkinEventForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TSkinEventForm", &TForm::StaticClassInfo()};
        I.Methods = {TPublished<TSkinEventForm>::Method("SkinFailed", &TSkinEventForm::SkinFailed)};
        return I;
    }();
    return Info;
}
} // namespace

TEST_F(KorvelSkinFilesTest, AStoredFormStoresTheEventBeforeTheFolder) {
    // By hand, after the folder: the one load is made before the handler is bound.
    const std::string Text = "object SkinEventForm: TSkinEventForm\n"
                             "  object Korvel1: TKorvel\n"
                             "    DirImage = '" +
                             (Dir / "nowhere").string() +
                             "'\n"
                             "    OnSkinLoadError = SkinFailed\n"
                             "  end\n"
                             "end\n";
    TSkinEventForm Stored(nullptr);
    ReadComponentText(&Stored, Text);
    EXPECT_TRUE(Stored.Told.empty());
    // As written, before the folder: the handler hears the first load.
    const std::string Written = WriteComponentText(&Stored);
    const size_t Event = Written.find("    OnSkinLoadError = SkinFailed\n");
    ASSERT_NE(Event, std::string::npos) << Written;
    EXPECT_LT(Event, Written.find("    DirImage = ")) << Written;
    TSkinEventForm Copy(nullptr);
    ReadComponentText(&Copy, Written);
    EXPECT_EQ(Copy.Told, (std::vector<TTold>{{(Dir / "nowhere").string(),
                                              "cannot read the skin folder: No such file or "
                                              "directory"}}));
    // A component without a handler stores none.
    TForm Plain(nullptr);
    new TKorvel(&Plain);
    EXPECT_EQ(WriteComponentText(&Plain).find("OnSkinLoadError"), std::string::npos);
}
