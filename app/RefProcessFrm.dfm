object RefProcessForm: TRefProcessForm
  BorderStyle = bsDialog
  Caption = '起動中プロセス一覧'
  ClientHeight = 354
  ClientWidth = 316
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poMainFormCenter
  OnShow = FormShow
  PixelsPerInch = 96
  object Panel1: TPanel
    Left = 12
    Top = 8
    Width = 293
    Height = 289
    TabOrder = 0
    object Label1: TLabel
      Left = 4
      Top = 4
      Caption = '監視対象のプロセス名を選択'
    end
    object ProcessListBox: TListView
      Left = 4
      Top = 24
      Width = 281
      Height = 253
      Columns = <
        item
          Caption = 'イメージ名'
          Width = 250
        end>
      ColumnClick = False
      ReadOnly = True
      RowSelect = True
      SmallImages = ImageList
      TabOrder = 0
      ViewStyle = vsReport
      OnClick = ProcessListBoxClick
      OnDblClick = ProcessListBoxDblClick
    end
  end
  object OkBtn: TBitBtn
    Left = 144
    Top = 304
    Width = 75
    Height = 25
    Caption = '選択'
    Default = True
    TabOrder = 2
    OnClick = OkBtnClick
  end
  object CancelBtn: TBitBtn
    Left = 228
    Top = 304
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'ｷｬﾝｾﾙ'
    TabOrder = 1
    OnClick = CancelBtnClick
  end
  object ImageList: TImageList
  end
end
