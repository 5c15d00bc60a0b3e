object GalleryForm: TForm
  Left = 120
  Top = 80
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'QVRN コントロール ギャラリー'
  ClientHeight = 560
  ClientWidth = 760
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poDesigned
  PixelsPerInch = 96
  object BaseEditGroup: TGroupBox
    Left = 16
    Top = 16
    Width = 360
    Height = 300
    Caption = 'TBaseEdit'
    TabOrder = 0
    object EditableLabel: TLabel
      Left = 16
      Top = 31
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '編集可能'
    end
    object EditableEdit: TBaseEdit
      Left = 150
      Top = 28
      Width = 190
      Height = 20
      TabOrder = 0
      Text = 'テキスト'
    end
    object ReadOnlyLabel: TLabel
      Left = 16
      Top = 67
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '読み取り専用'
    end
    object ReadOnlyEdit: TBaseEdit
      Left = 150
      Top = 64
      Width = 190
      Height = 20
      TabOrder = 1
      ReadOnly = True
      Text = '読み取り専用の値'
    end
    object DisabledLabel: TLabel
      Left = 16
      Top = 103
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '無効'
    end
    object DisabledEdit: TBaseEdit
      Left = 150
      Top = 100
      Width = 190
      Height = 20
      TabOrder = 2
      Enabled = False
      Text = '無効な入力欄'
    end
    object IntegerLabel: TLabel
      Left = 16
      Top = 139
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '整数（桁区切り）'
    end
    object IntegerEdit: TBaseEdit
      Left = 150
      Top = 136
      Width = 190
      Height = 20
      TabOrder = 3
      AlignmentEdit = taRightJustify
      DataType = Integer
      KeyFilter = Number
      UseComma = True
      Text = '1,234,567'
    end
    object RealLabel: TLabel
      Left = 16
      Top = 175
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '実数（書式 %.3f）'
    end
    object RealEdit: TBaseEdit
      Left = 150
      Top = 172
      Width = 190
      Height = 20
      TabOrder = 4
      AlignmentEdit = taRightJustify
      DataType = Real
      Format = '%.3f'
      KeyFilter = RealNumber
      NumberOfDecimal = 3
      RoundType = Round
      Text = '3.142'
    end
    object PasswordLabel: TLabel
      Left = 16
      Top = 211
      Width = 120
      Height = 14
      AutoSize = False
      Caption = 'パスワード'
    end
    object PasswordEdit: TBaseEdit
      Left = 150
      Top = 208
      Width = 190
      Height = 20
      TabOrder = 5
      PasswordChar = '●'
      Text = 'secret'
    end
    object SearchLabel: TLabel
      Left = 16
      Top = 247
      Width = 120
      Height = 14
      AutoSize = False
      Caption = '検索アイコン'
    end
    object SearchEdit: TBaseEdit
      Left = 150
      Top = 244
      Width = 190
      Height = 20
      TabOrder = 6
      SrchIcon.Data = {
        424D360300000000000036000000280000001000000010000000010018000000
        000000030000130B0000130B00000000000000000000FF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FF3C3C3C3C3C3CFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF3C3C3C3C3C3C
        3C3C3CFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FF3C3C3C3C3C3C3C3C3CFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF3C3C3C3C3C3C3C3C3CFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FF5050505050505050505050505050
        50FF00FF3C3C3C3C3C3CFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF50
        5050505050FAE8D6FAE8D6FAE8D6505050505050FF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FF505050505050FAE8D6FAE8D6FAE8D6FAE8D6FAE8
        D6505050505050FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF505050FA
        E8D6FAE8D6FAE8D6FAE8D6FAE8D6FAE8D6FAE8D6505050FF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FF505050FAE8D6FAE8D6FAE8D6FAE8D6FAE8D6FAE8
        D6FAE8D6505050FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF505050FA
        E8D6FAE8D6FAE8D6FAE8D6FAE8D6FAE8D6FAE8D6505050FF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FF505050505050FAE8D6FAE8D6FAE8D6FAE8D6FAE8
        D6505050505050FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF50
        5050505050FAE8D6FAE8D6FAE8D6505050505050FF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FF5050505050505050505050505050
        50FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF}
      UseSrchIcon = True
    end
  end
  object LabelsGroup: TGroupBox
    Left = 392
    Top = 328
    Width = 352
    Height = 216
    Caption = 'TAALabel / TWAALabel / AAFont'
    TabOrder = 1
    object ColorPanel: TPanel
      Left = 12
      Top = 20
      Width = 160
      Height = 84
      BevelOuter = bvNone
      Color = $00C07020
      TabOrder = 0
      object ColorAALabel: TAALabel
        Left = 8
        Top = 8
        Width = 144
        Height = 30
        AutoSize = False
        Caption = '半透明 TAALabel'
        Color = clYellow
        Layout = tlCenter
        Alignment = taCenter
        ParentColor = False
        AlphaBlend = True
        AlphaBlendValue = 160
        BorderStyle = bsSingle
        BorderColor = clWhite
        Font.Color = clWhite
      end
      object ColorWAALabel: TWAALabel
        Left = 8
        Top = 46
        Width = 144
        Height = 30
        AutoSize = False
        Caption = 'TWAALabel 透過'
        Color = clWhite
        Layout = tlCenter
        Alignment = taCenter
        ParentColor = False
        AlphaBlend = True
        AlphaBlendValue = 140
        BorderStyle = bsSingle
        BorderColor = clNavy
      end
    end
    object PatternPanel: TPanel
      Left = 180
      Top = 20
      Width = 160
      Height = 84
      BevelOuter = bvNone
      Color = clWhite
      TabOrder = 1
      object PatternImage: TImage
        Left = 0
        Top = 0
        Width = 160
        Height = 84
      end
      object PatternAALabel: TAALabel
        Left = 8
        Top = 8
        Width = 144
        Height = 30
        AutoSize = False
        Caption = 'AlphaBlendValue 96'
        Color = clAqua
        Layout = tlCenter
        ParentColor = False
        AlphaBlend = True
        AlphaBlendValue = 96
        StrAlphaBlend = True
        dX = 6
      end
      object PatternWAALabel: TWAALabel
        Left = 8
        Top = 46
        Width = 144
        Height = 30
        AutoSize = False
        Caption = '文字も半透明'
        Color = clYellow
        Layout = tlCenter
        Alignment = taRightJustify
        ParentColor = False
        AlphaBlend = True
        AlphaBlendValue = 170
        StrAlphaBlend = True
        StrAlphaBlendValue = 60
        dX = -6
      end
    end
    object AAFontSample: TImage
      Left = 12
      Top = 112
      Width = 328
      Height = 92
    end
  end
end
