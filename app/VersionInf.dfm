object AboutBox: TAboutBox
  Left = 478
  Top = 248
  BorderStyle = bsDialog
  Caption = 'バージョン情報'
  ClientHeight = 191
  ClientWidth = 327
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  KeyPreview = True
  Position = poMainFormCenter
  Scaled = False
  OnCreate = FormCreate
  OnKeyPress = FormKeyPress
  OnShow = FormShow
  PixelsPerInch = 96
  object Image2: TImage
    Left = 8
    Top = 4
    Width = 32
    Height = 32
    AutoSize = True
    Picture.ResourceName = 'ICON:MAINICON'
  end
  object Label3: TLabel
    Left = 50
    Top = 9
    Caption = 'Dusklatch 0.29'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
  end
  object Label9: TLabel
    Left = 8
    Top = 68
    Caption = 'Orvalisホームページ'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ParentFont = False
  end
  object URLLabel: TLabel
    Left = 8
    Top = 84
    Caption = 'https://www.orvalis.example/'
    Font.Charset = ANSI_CHARSET
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = URLLabelClick
  end
  object Label10: TLabel
    Left = 8
    Top = 108
    Caption = 'Dusklatchサポートページ'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
  end
  object Label11: TLabel
    Left = 8
    Top = 120
    Caption = 'https://www.orvalis.example/dusklatch/'
    Font.Charset = ANSI_CHARSET
    Font.Color = clBlue
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = URLLabelClick
  end
  object Shape1: TShape
    Left = 4
    Top = 149
    Width = 449
    Height = 1
  end
  object OKButton: TButton
    Left = 243
    Top = 156
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
