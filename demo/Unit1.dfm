object Form1: TForm1
  Left = 197
  Top = 157
  BorderStyle = bsNone
  Caption = 'Form1'
  ClientHeight = 600
  ClientWidth = 800
  Color = clRed
  TransparentColor = True
  TransparentColorValue = clRed
  Constraints.MaxHeight = 930
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDesktopCenter
  OnShow = FormShow
  object Korvel1: TKorvel
    Left = 0
    Top = 0
    Width = 800
    Height = 600
    Align = alClient
    Color = clRed
    Font.Charset = EASTEUROPE_CHARSET
    Font.Color = clYellow
    Font.Height = -15
    Font.Name = 'Verdana'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    DirImage = 'pak2'
    Caption_Height = 50
    TransparentColorValue = clLime
    TransparentColor = True
    Caption = 'Test komponentu Korvel'
    Caption_Hpos = 50
    Caption_Vpos = 1
    ImgMinimizePos.Right = 53
    ImgMinimizePos.Top = 8
    ImgClosePos.Right = 23
    ImgClosePos.Top = 8
    ImgMaximizePos.Right = 38
    ImgMaximizePos.Top = 8
    PicMinimizePos.Right = 53
    PicMinimizePos.Top = 8
    PicClosePos.Right = 115
    PicClosePos.Top = 24
    PicMaximizePos.Right = 38
    PicMaximizePos.Top = 8
    PictImage.LeftTop.Data = {
      07544269746D6170}
    PictImage.CenterTop.Data = {
      07544269746D6170}
    PictImage.RightTop.Data = {
      07544269746D6170}
    PictImage.CenterLeft.Data = {
      07544269746D6170}
    PictImage.CenterRight.Data = {
      07544269746D6170}
    PictImage.LeftDown.Data = {
      07544269746D6170}
    PictImage.CenterDown.Data = {
      07544269746D6170}
    PictImage.RightDown.Data = {
      07544269746D6170}
    PictImage.Background.Data = {
      07544269746D6170}
    PictImage.Minimize.Data = {
      07544269746D6170}
    PictImage.Maximize.Data = {
      07544269746D6170}
    PictImage.Close.Data = {
      07544269746D6170}
    StableWidth = 800
    StableHeight = 600
    Icon.Data = {
      }
    IconLeft = 4
    IconTop = 4
  end
  object ChangeSkin: TSpeedButton
    Left = 516
    Top = 463
    Width = 243
    Height = 28
    Anchors = [akRight, akBottom]
    Caption = 'Zmień skórkę'
    Font.Charset = EASTEUROPE_CHARSET
    Font.Color = 47031
    Font.Height = -13
    Font.Name = 'Bookman Old Style'
    Font.Style = [fsBold]
    ParentFont = False
    OnClick = ChangeSkinClick
  end
end
