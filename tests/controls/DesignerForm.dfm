object DesignerForm: TDesignerForm
  Left = 192
  Top = 114
  Caption = 'Designer form'
  ClientHeight = 300
  ClientWidth = 440
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'MS UI Gothic'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object ActiveLabel: TLabel
    Left = 8
    Top = 8
    Width = 96
    Height = 12
    AutoSize = False
    Caption = 'Active'
    Color = clGradientActiveCaption
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clCaptionText
    Font.Height = -12
    Font.Name = 'MS UI Gothic'
    Font.Style = []
    ParentColor = False
    ParentFont = False
  end
  object InactiveLabel: TLabel
    Left = 112
    Top = 8
    Width = 96
    Height = 12
    AutoSize = False
    Caption = 'Inactive'
    Color = clGradientInactiveCaption
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clInactiveCaptionText
    Font.Height = -12
    Font.Name = 'MS UI Gothic'
    Font.Style = []
    ParentColor = False
    ParentFont = False
  end
  object CaptionLabel: TLabel
    Left = 216
    Top = 8
    Width = 96
    Height = 12
    AutoSize = False
    Caption = 'Caption'
    Color = clInactiveCaption
    ParentColor = False
  end
  object MoneyLabel: TLabel
    Left = 320
    Top = 8
    Width = 96
    Height = 12
    AutoSize = False
    Color = clMoneyGreen
    ParentColor = False
  end
  object Panel1: TPanel
    Left = 8
    Top = 28
    Width = 300
    Height = 200
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    DesignSize = (
      300
      200)
    object NameEdit: TEdit
      Left = 8
      Top = 8
      Width = 284
      Height = 20
      Anchors = [akLeft, akTop, akRight]
      Color = clCream
      ImeName = 'Microsoft IME 2010'
      TabOrder = 0
      Text = 'name'
      ExplicitWidth = 250
    end
    object PriceEdit: TBaseEdit
      Left = 8
      Top = 40
      Width = 120
      Height = 20
      BorderColor = clMedGray
      TabOrder = 1
      Text = '100'
    end
    object OkButton: TButton
      Left = 217
      Top = 167
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
      Caption = 'OK'
      TabOrder = 2
      OnClick = OkButtonClick
      ExplicitLeft = 183
      ExplicitTop = 150
    end
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 236
    Width = 145
    Height = 20
    Color = clSkyBlue
    ImeName = 'Microsoft IME 2010'
    ItemHeight = 12
    TabOrder = 1
    Text = 'ComboBox1'
    Items.Strings = (
      'One'
      'Two')
  end
  object BorderComboBox1: TBorderComboBox
    Left = 160
    Top = 236
    Width = 145
    Height = 20
    BorderColor = clMenuHighlight
    ItemHeight = 12
    TabOrder = 2
  end
  object Shape1: TShape
    Left = 320
    Top = 28
    Width = 49
    Height = 49
    Brush.Color = clMenuBar
    Pen.Color = clActiveBorder
  end
  object Shape2: TShape
    Left = 320
    Top = 84
    Width = 49
    Height = 49
    Brush.Color = clAppWorkSpace
    Pen.Color = clInactiveBorder
  end
  object Timer1: TTimer
    Interval = 100
    OnTimer = Timer1Timer
    Left = 392
    Top = 28
  end
  object MainMenu1: TMainMenu
    Left = 392
    Top = 68
    object FileItem: TMenuItem
      Caption = 'File'
      object ExitItem: TMenuItem
        Caption = 'Exit'
      end
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 392
    Top = 108
  end
  object ImageList1: TImageList
    Left = 392
    Top = 148
  end
end
