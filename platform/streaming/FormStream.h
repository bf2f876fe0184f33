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
// properties as dotted names, image data as hex in braces.
//
// Values: integers (decimal with an optional sign, or $ and up to eight hex digits), True and
// False, identifiers (enumerators, colour names, character sets, method names), strings made of
// quoted pieces ('' stands for a quote) and #nnn character codes (a Unicode code point, stored as
// UTF-8) joined directly or by '+', sets [a, b], and bytes as {hex} over any number of lines.
// Each property value ends its line.
#include <string>
#include <string_view>

class TComponent;

// The deepest nesting of object blocks the reader accepts, the root block included.
constexpr int MaxFormNesting = 64;

// Reads a description into Root: Root's own values first, then each nested object is created
// (owned by Root), named, given its parent, stored into Root's published field of that name and
// assigned its values, in stream order. Events bind to Root's published methods. Raises EReadError
// with the line number on any text it cannot read; an unknown property is an error too.
// Root and every component created are in the loading state while the text is read and get
// Loaded, in creation order, when it ends, also when it ends in an error; the components created
// before an error stay owned by Root.
void ReadComponentText(TComponent* Root, std::string_view Text);

// Writes Root and the components it owns. A value equal to its property's stored default is
// left out, and so are empty strings and empty binary values. A component whose parent component
// is another component owned by Root is written inside that component's block.
std::string WriteComponentText(TComponent* Root);
