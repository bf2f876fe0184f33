// The skin settings file: its keys with their defaults, where it lies, and how the component
// applies it.
#include "Korvel.h"

#include "core/IniFile.h"
#include "core/SysUtils.h"

const char* const SkinSettingsSection = "SKIN";
// Indexed by TSkinSettingKey, so the rows must keep the order of that enumeration. The number is
// used when the file exists but lacks the key: without ICONLEFT the icon goes to 600.
const std::array<TSkinSetting, SkinSettingCount> SkinSettings = {{
    {"CAPTION_HEIGHT", 0},
    {"CAPTION_HPOS", 0},
    {"CAPTION_VPOS", 0},
    {"STABLEHEIGHT", 600},
    {"STABLEWIDTH", 800},
    {"ICONLEFT", 600},
    {"ICONTOP", 600},
    {"LOCKSIZE", 0},
    {"IMGCLOSEPOS_RIGHT", 0},
    {"IMGCLOSEPOS_TOP", 0},
    {"IMGMAXIMIZEPOS_RIGHT", 0},
    {"IMGMAXIMIZEPOS_TOP", 0},
    {"IMGMINIMIZEPOS_RIGHT", 0},
    {"IMGMINIMIZEPOS_TOP", 0},
}};

std::string SkinSettingsPath(const std::string& Dir) { return NativePath(Dir + "\\skin.ini"); }

void TKorvel::LoadPositionFromIni() {
    const std::string Path = SkinSettingsPath(FDirImage);
    // Without a file the current values stay as they are; the defaults in the table are not
    // applied.
    if (!FileExists(Path)) return;
    TIniFile Ini(Path);
    // Each value is applied before the next one is read.
    auto Read = [&Ini](TSkinSettingKey Key) {
        const TSkinSetting& S = SkinSettings[Key];
        return Ini.ReadInteger(SkinSettingsSection, S.Key, S.Default);
    };
    // The values go through the property setters, so each write has the same effect as one made by
    // the program.
    SetAC(Read(skCaptionHeight));
    SetATp(Read(skCaptionHpos));
    SetATv(Read(skCaptionVpos));
    SetAStableHeight(Read(skStableHeight));
    SetAStableWidth(Read(skStableWidth));
    SetAIconLeft(Read(skIconLeft));
    SetAIconTop(Read(skIconTop));
    SetALockSize(Ini.ReadBool(SkinSettingsSection, SkinSettings[skLockSize].Key,
                              SkinSettings[skLockSize].Default != 0));
    // Written into whichever positions the Img fields hold now, so a position shared with another
    // component moves there too. The Pic positions have no keys of their own.
    FImgClosePos->SetRight(Read(skImgClosePosRight));
    FImgClosePos->SetTop(Read(skImgClosePosTop));
    FImgMaximizePos->SetRight(Read(skImgMaximizePosRight));
    FImgMaximizePos->SetTop(Read(skImgMaximizePosTop));
    FImgMinimizePos->SetRight(Read(skImgMinimizePosRight));
    FImgMinimizePos->SetTop(Read(skImgMinimizePosTop));
}
