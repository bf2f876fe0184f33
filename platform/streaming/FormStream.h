#pragma once
// Stored form descriptions, as text:
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     ClientWidth = 800
//     Font.Style = [fsBold]
//     OnShow = FormShow
//     object Korvel1: TKorvel
//       ImgClosePos.Right = 23
//       PictImage.Close.Data = {
//         07544269746D6170...}
//     end
//   end
//
// One object block per component, properties as Name = value in published order, class-typed
// properties as dotted parts, image data as hex in braces.
#include <string>

class TComponent;

// Reads a description into Root: Root's own values first, then each nested object is created
// (owned by Root), named, given its parent, stored into Root's published field of that name and
// assigned its values, in stream order. Events bind to Root's published methods. Raises EReadError
// with the line number on any text it cannot read; an unknown property is an error too.
void ReadComponentText(TComponent* Root, const std::string& Text);

// Writes Root and the components it owns. A value equal to its property's stored default (0,
// false, the first enumerator, an empty string) is left out.
std::string WriteComponentText(TComponent* Root);
