#pragma once
// TPicture: holds one graphic (a bitmap or an icon), or none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Icon.h"

class TPicture : public TPersistent {
    KORVEL_CLASS_INFO
public:
    TPicture();
    ~TPicture() override;
    // Copies the graphic of another picture, or a graphic itself; nullptr empties the picture.
    void Assign(TPersistent* Source) override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* Value); // copies Value
    // The held bitmap. A picture that holds none, or holds another kind of graphic, gets a new
    // empty bitmap in its place, which stays.
    TBitmap* Bitmap();
    TIcon* Icon();
    int Width() const;
    int Height() const;
    void LoadFromFile(const std::string& FileName);

    // The stored form: the graphic's class name (one length byte, then the name), then the
    // graphic's own stream. Empty while the picture holds no graphic.
    std::vector<uint8_t> Data() const;
    void SetData(std::vector<uint8_t> Value); // EReadError on an unknown class or bad data

    std::function<void()> OnChange;

protected:
    // A graphic assigned a picture takes a copy of the picture's graphic, or empties when the
    // picture holds none. (So the bitmap and the icon need not know the picture that holds them.)
    void AssignTo(TPersistent* Dest) override;

private:
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};
