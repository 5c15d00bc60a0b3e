object PriceForm: TPriceForm
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = '金額の計算'
  ClientHeight = 150
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  ActiveControl = QuantityEdit
  object PriceLabel: TLabel
    Left = 16
    Top = 19
    Width = 80
    Height = 14
    Caption = '単価'
  end
  object PriceEdit: TBaseEdit
    Left = 110
    Top = 16
    Width = 170
    Height = 20
    TabOrder = 0
    AlignmentEdit = taRightJustify
    BorderColor = clNavy
    DataType = Real
    KeyFilter = RealNumber
    NumberOfDecimal = 2
    RoundType = Round
    UseComma = True
    Text = '1,280.50'
  end
  object QuantityLabel: TLabel
    Left = 16
    Top = 51
    Width = 80
    Height = 14
    Caption = '数量'
  end
  object QuantityEdit: TBaseEdit
    Left = 110
    Top = 48
    Width = 170
    Height = 20
    TabOrder = 1
    AlignmentEdit = taRightJustify
    BorderColor = clNavy
    DataType = Integer
    KeyFilter = Number
    UseComma = True
    Text = '3'
  end
  object CalcBtn: TBitBtn2
    Left = 110
    Top = 78
    Width = 170
    Height = 25
    TabOrder = 2
    Caption = '計算'
    BorderColor = clNavy
    MouseEnterColor = $00F0CAA6
    Default = True
    OnClick = CalcClick
  end
  object TotalLabel: TLabel
    Left = 16
    Top = 117
    Width = 80
    Height = 14
    Caption = '合計'
  end
  object TotalEdit: TBaseEdit
    Left = 110
    Top = 114
    Width = 170
    Height = 20
    TabStop = False
    TabOrder = 3
    AlignmentReadOnly = taRightJustify
    DataType = Real
    NumberOfDecimal = 2
    ReadOnly = True
    ReadOnlyColor = clInfoBk
    UseComma = True
  end
end
