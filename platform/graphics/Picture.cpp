/*
 * Holds one graphic, a bitmap or an icon, that the picture owns, and passes on its changes. A
 * replacement is built on the side, given an OnChange that calls Changed, and only then stored, so
 * observers hear of one change and see the finished graphic. SetGraphic leaves the old graphic in
 * place when copying throws, while the loading methods drop it and notify before they throw.
 */
#include "graphics/Picture.h"

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

namespace {

// Null for other classes, which SetGraphic and SetData turn into exceptions.
std::unique_ptr<TGraphic> NewGraphic(const std::string& ClassName) {
    if (SameText(ClassName, "TBitmap")) return std::make_unique<TBitmap>();
    if (SameText(ClassName, "TIcon")) return std::make_unique<TIcon>();
    return nullptr;
}

} // namespace

const TClassInfo& TPicture::StaticClassInfo() {
    static const TClassInfo Info{
        "TPicture",
        &TPersistent::StaticClassInfo(),
        {TPublished<TPicture>::Binary("Data", &TPicture::Data, &TPicture::SetData)}};
    return Info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* P = dynamic_cast<TPicture*>(Source)) {
        if (P != this) SetGraphic(P->Graphic());
        return;
    }
    if (auto* G = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(G);
        return;
    }
    TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
    if (auto* G = dynamic_cast<TGraphic*>(Dest)) {
        G->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TPicture::SetGraphic(TGraphic* Value) {
    // The graphic already held, or null when there is none: nothing to copy, but observers are
    // still told.
    if (Value == FGraphic.get()) {
        Changed();
        return;
    }
    std::unique_ptr<TGraphic> Copy;
    if (Value != nullptr) {
        Copy = NewGraphic(Value->ClassName());
        if (!Copy) throw EInvalidGraphicOperation("A picture cannot hold a " + Value->ClassName());
        Copy->Assign(Value);
        // Hooked up after Assign, whose own notification would otherwise reach observers before
        // the copy is stored.
        Copy->OnChange = [this] { Changed(); };
    }
    FGraphic = std::move(Copy);
    Changed();
}

// A graphic of another class is discarded for an empty bitmap, so merely asking can lose an icon.
// The picture keeps ownership; the pointer ends when the graphic is replaced.
TBitmap* TPicture::Bitmap() {
    if (auto* B = dynamic_cast<TBitmap*>(FGraphic.get())) return B;
    auto New = std::make_unique<TBitmap>();
    TBitmap* Result = New.get();
    New->OnChange = [this] { Changed(); };
    FGraphic = std::move(New);
    Changed();
    return Result;
}

TIcon* TPicture::Icon() {
    if (auto* I = dynamic_cast<TIcon*>(FGraphic.get())) return I;
    auto New = std::make_unique<TIcon>();
    TIcon* Result = New.get();
    New->OnChange = [this] { Changed(); };
    FGraphic = std::move(New);
    Changed();
    return Result;
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const std::string& FileName) {
    std::vector<uint8_t> Bytes;
    try {
        Bytes = ReadGraphicFile(FileName);
    } catch (...) {
        FGraphic.reset();
        Changed();
        throw;
    }
    // The content decides the class: "BM" starts a bitmap, a reserved zero and type 1 or 2 an
    // icon.
    std::unique_ptr<TGraphic> Graphic;
    // Only the first bytes are looked at; LoadFromStream judges the rest. Bytes 0, 0, 1, 0 are the
    // zero word and type 1 of an icon.
    if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M')
        Graphic = std::make_unique<TBitmap>();
    else if (Bytes.size() >= 4 && Bytes[0] == 0 && Bytes[1] == 0 &&
             (Bytes[2] == 1 || Bytes[2] == 2) && Bytes[3] == 0)
        Graphic = std::make_unique<TIcon>();
    if (!Graphic) {
        FGraphic.reset();
        Changed();
        throw EInvalidGraphic("Unknown picture file format in \"" + FileName + "\"");
    }
    try {
        Graphic->LoadFromStream(std::move(Bytes));
    } catch (...) {
        FGraphic.reset();
        Changed();
        throw;
    }
    Graphic->OnChange = [this] { Changed(); };
    FGraphic = std::move(Graphic);
    Changed();
}

std::vector<uint8_t> TPicture::Data() const {
    std::vector<uint8_t> Bytes;
    if (!FGraphic) return Bytes;
    const std::string& Name = FGraphic->ClassName();
    // Saved apart because SaveToStream may replace what its vector holds, as TIcon's does.
    std::vector<uint8_t> Stream;
    FGraphic->SaveToStream(Stream);
    Bytes.reserve(1 + Name.size() + Stream.size());
    // The layout is a length byte, the class name, then the graphic's file: an icon's data starts
    // with 5 and "TIcon".
    Bytes.push_back(static_cast<uint8_t>(Name.size()));
    Bytes.insert(Bytes.end(), Name.begin(), Name.end());
    Bytes.insert(Bytes.end(), Stream.begin(), Stream.end());
    return Bytes;
}

void TPicture::SetData(std::vector<uint8_t> Value) {
    if (Value.empty()) {
        FGraphic.reset();
        Changed();
        return;
    }
    const size_t NameLength = Value[0];
    // Value is not empty here, so size() - 1 cannot wrap. A length byte of 5 needs at least 6
    // bytes in all.
    if (Value.size() - 1 < NameLength) {
        FGraphic.reset();
        Changed();
        throw EReadError("Picture data ends inside its class name");
    }
    const std::string Name(Value.begin() + 1, Value.begin() + 1 + NameLength);
    std::unique_ptr<TGraphic> Graphic = NewGraphic(Name);
    if (!Graphic) {
        FGraphic.reset();
        Changed();
        throw EReadError("Unknown picture class \"" + Name + "\"");
    }
    try {
        // The graphic takes the bytes after the class name over.
        Value.erase(Value.begin(), Value.begin() + 1 + static_cast<ptrdiff_t>(NameLength));
        Graphic->LoadFromStream(std::move(Value));
    } catch (const Exception& E) {
        FGraphic.reset();
        Changed();
        // The loader's Exception becomes EReadError, the type the other failures in this method
        // raise.
        throw EReadError(E.Message());
    }
    Graphic->OnChange = [this] { Changed(); };
    FGraphic = std::move(Graphic);
    Changed();
}

void TPicture::Changed() {
    if (OnChange) OnChange();
}
