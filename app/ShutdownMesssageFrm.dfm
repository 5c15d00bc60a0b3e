object ShutdownMesssageForm: TShutdownMesssageForm
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Dusklatch'
  ClientHeight = 65
  ClientWidth = 292
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  object MesLbl: TLabel
    Left = 0
    Top = 12
    Width = 300
    Height = 12
    Alignment = taCenter
    AutoSize = False
  end
  object StopBtn: TButton
    Left = 50
    Top = 32
    Width = 200
    Height = 25
    Caption = '処理を中止する'
    TabOrder = 0
    OnClick = StopBtnClick
  end
  object Timer: TTimer
    Enabled = False
    Interval = 250
    OnTimer = TimerTimer
  end
end
