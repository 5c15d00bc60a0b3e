object MainForm: TMainForm
  Left = 250
  Top = 141
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Dusklatch'
  ClientHeight = 361
  ClientWidth = 658
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Menu = MainMenu
  Position = poDesigned
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  object CloseBtn: TBitBtn
    Left = 566
    Top = 320
    Width = 75
    Height = 25
    Caption = '終了'
    TabOrder = 0
    OnClick = CloseBtnClick
  end
  object SetBtn: TBitBtn
    Left = 485
    Top = 320
    Width = 75
    Height = 25
    Caption = '実行'
    Default = True
    TabOrder = 1
    OnClick = SetBtnClick
  end
  object CheckStopBtn: TBitBtn
    Left = 369
    Top = 320
    Width = 75
    Height = 25
    Caption = '監視中止'
    TabOrder = 2
    Visible = False
    OnClick = CheckStopBtnClick
  end
  object TabControl: TTabControl
    Left = 8
    Top = 8
    Width = 637
    Height = 300
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = []
    ParentFont = False
    TabOrder = 3
    Tabs.Strings = (
      '設定(1)'
      '設定(2)'
      '設定(3)'
      '設定(4)'
      '設定(5)')
    TabIndex = 0
    OnChange = TabControlChange
    OnChanging = TabControlChanging
    object Panel1: TPanel
      Left = 4
      Top = 24
      Width = 629
      Height = 272
      Align = alClient
      BevelOuter = bvNone
      TabOrder = 0
      object ModeRGroup: TRadioGroup
        Left = 4
        Top = 4
        Width = 270
        Height = 108
        Caption = ' 動作モード '
        Color = clBtnFace
        Items.Strings = (
          'シャットダウン'
          '再起動'
          'スリーブ状態'
          '休止状態'
          '指定プロセス終了'
          'シャットダウン・シミュレーション')
        ParentColor = False
        TabOrder = 0
        OnClick = ModeRGroupClick
      end
      object TimeCBox: TCheckBox
        Left = 4
        Top = 119
        Width = 229
        Height = 17
        Caption = '指定時間経過で動作モード実行'
        TabOrder = 1
        OnClick = TimeCBoxClick
      end
      object TimeGBox: TGroupBox
        Left = 4
        Top = 139
        Width = 270
        Height = 61
        Caption = ' 残り時間設定 '
        TabOrder = 2
        object Label2: TLabel
          Left = 44
          Top = 20
          Caption = '時間'
        end
        object Label3: TLabel
          Left = 104
          Top = 20
          Caption = '分'
        end
        object Label4: TLabel
          Left = 160
          Top = 20
          Caption = '秒'
        end
        object EndTimeNameLabel: TLabel
          Left = 8
          Top = 40
          Caption = 'シャットダウン指定時刻：'
        end
        object EndTimeLabel: TLabel
          Left = 136
          Top = 40
        end
        object HourEdit: TEdit
          Left = 8
          Top = 16
          Width = 33
          Height = 20
          ImeMode = imDisable
          MaxLength = 3
          TabOrder = 0
          Text = '1'
          OnKeyPress = HourEditKeyPress
        end
        object MinEdit: TEdit
          Left = 72
          Top = 16
          Width = 29
          Height = 20
          ImeMode = imDisable
          MaxLength = 2
          TabOrder = 1
          Text = '0'
          OnKeyPress = HourEditKeyPress
        end
        object SecEdit: TEdit
          Left = 128
          Top = 16
          Width = 25
          Height = 20
          ImeMode = imDisable
          MaxLength = 2
          TabOrder = 2
          Text = '0'
          OnKeyPress = HourEditKeyPress
        end
      end
      object PCOpeTimeCBox: TCheckBox
        Left = 4
        Top = 203
        Width = 229
        Height = 17
        Caption = '指定時間PC操作無しで動作モード実行'
        TabOrder = 3
        OnClick = TimeCBoxClick
      end
      object PCOpeTimeGBox: TGroupBox
        Left = 4
        Top = 221
        Width = 270
        Height = 47
        Caption = ' 操作無し時間設定 '
        TabOrder = 4
        object Label16: TLabel
          Left = 44
          Top = 20
          Caption = '時間'
        end
        object Label17: TLabel
          Left = 104
          Top = 20
          Caption = '分'
        end
        object Label18: TLabel
          Left = 160
          Top = 20
          Caption = '秒'
        end
        object PCOpeHourEdit: TEdit
          Left = 8
          Top = 16
          Width = 33
          Height = 20
          ImeMode = imDisable
          MaxLength = 3
          TabOrder = 0
          Text = '1'
          OnKeyPress = HourEditKeyPress
        end
        object PCOpeMinEdit: TEdit
          Left = 72
          Top = 16
          Width = 29
          Height = 20
          ImeMode = imDisable
          MaxLength = 2
          TabOrder = 1
          Text = '0'
          OnKeyPress = HourEditKeyPress
        end
        object PCOpeSecEdit: TEdit
          Left = 128
          Top = 16
          Width = 25
          Height = 20
          ImeMode = imDisable
          MaxLength = 2
          TabOrder = 2
          Text = '0'
          OnKeyPress = HourEditKeyPress
        end
      end
      object ProcessCBox: TCheckBox
        Left = 292
        Top = 4
        Width = 260
        Height = 17
        Caption = '指定プロセス休止または消滅で動作モード実行'
        Checked = True
        TabOrder = 5
        OnClick = ProcessCBoxClick
      end
      object ProcGBox: TGroupBox
        Left = 292
        Top = 27
        Width = 285
        Height = 182
        Caption = ' プロセス設定 '
        TabOrder = 6
        object Label1: TLabel
          Left = 4
          Top = 44
          Caption = 'プロセス名'
        end
        object Label14: TLabel
          Left = 4
          Top = 68
          Caption = 'プロセス名'
        end
        object Label15: TLabel
          Left = 4
          Top = 92
          Caption = 'プロセス名'
        end
        object Label5: TLabel
          Left = 4
          Top = 116
          Caption = '猶予時間'
        end
        object Label6: TLabel
          Left = 100
          Top = 116
          Caption = '秒'
        end
        object Label7: TLabel
          Left = 4
          Top = 140
          Caption = '監視間隔'
        end
        object Label8: TLabel
          Left = 100
          Top = 140
          Caption = '秒'
        end
        object Label9: TLabel
          Left = 124
          Top = 140
          Caption = '監視時間'
        end
        object Label10: TLabel
          Left = 214
          Top = 137
          Caption = '㍉秒'
        end
        object ProcessSlaveCBox: TCheckBox
          Left = 4
          Top = 16
          Width = 203
          Height = 17
          Caption = '指定プロセス休止で動作モード実行'
          Checked = True
          TabOrder = 0
        end
        object ProcessNameEdit: TEdit
          Left = 64
          Top = 40
          Width = 133
          Height = 20
          MaxLength = 256
          TabOrder = 1
        end
        object RefProcessBtn: TBitBtn
          Left = 200
          Top = 39
          Width = 65
          Height = 21
          Caption = 'ﾌﾟﾛｾｽ参照'
          TabOrder = 2
          OnClick = RefProcessBtnClick
        end
        object ProcessNameEdit2: TEdit
          Left = 64
          Top = 65
          Width = 133
          Height = 20
          MaxLength = 256
          TabOrder = 3
        end
        object RefProcessBtn2: TBitBtn
          Left = 200
          Top = 64
          Width = 65
          Height = 21
          Caption = 'ﾌﾟﾛｾｽ参照'
          TabOrder = 4
          OnClick = RefProcessBtnClick2
        end
        object ProcessNameEdit3: TEdit
          Left = 64
          Top = 89
          Width = 133
          Height = 20
          MaxLength = 256
          TabOrder = 5
        end
        object RefProcessBtn3: TBitBtn
          Left = 200
          Top = 88
          Width = 65
          Height = 21
          Caption = 'ﾌﾟﾛｾｽ参照'
          TabOrder = 6
          OnClick = RefProcessBtnClick3
        end
        object WaitSecEdit: TEdit
          Left = 64
          Top = 112
          Width = 33
          Height = 20
          MaxLength = 3
          TabOrder = 7
          Text = '120'
          OnKeyPress = HourEditKeyPress
        end
        object IntervalEdit: TEdit
          Left = 64
          Top = 136
          Width = 33
          Height = 20
          MaxLength = 2
          TabOrder = 8
          Text = '2'
          OnKeyPress = HourEditKeyPress
        end
        object CheckTimeEdit: TEdit
          Left = 176
          Top = 136
          Width = 33
          Height = 20
          MaxLength = 4
          TabOrder = 9
          Text = '500'
          OnKeyPress = HourEditKeyPress
        end
      end
    end
  end
  object Timer: TTimer
    Enabled = False
    OnTimer = TimerTimer
  end
  object VisibleTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = VisibleTimerTimer
  end
  object ShowAfterTimer: TTimer
    Enabled = False
    Interval = 100
    OnTimer = ShowAfterTimerTimer
  end
  object MiniTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = MiniTimerTimer
  end
  object MenuImageList: TImageList
    ResourceImages = 'ICON:MENU_HELP'
  end
  object MainMenu: TMainMenu
    Images = MenuImageList
    object H1: TMenuItem
      Caption = 'ヘルプ(&H)'
      object DusklatchHelpMenu: TMenuItem
        Caption = 'Dusklatchヘルプ(&H)'
        ImageIndex = 0
        OnClick = DusklatchHelpMenuClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object OrvalisMenu: TMenuItem
        Caption = 'Orvalisホームページ(&O)'
        OnClick = OrvalisMenuClick
      end
      object DusklatchMenu: TMenuItem
        Caption = 'Dusklatchサポートページ(&D)'
        OnClick = DusklatchMenuClick
      end
      object ProductInfoMenu: TMenuItem
        Caption = 'ソフトウェア更新情報の確認(&P)'
        OnClick = ProductInfoMenuClick
      end
      object AskMenu: TMenuItem
        Caption = 'Orvalisへのお問合せ(&A)'
        OnClick = AskMenuClick
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object VersionMenu: TMenuItem
        Caption = 'バージョン情報(&Z)'
        OnClick = VersionMenuClick
      end
    end
  end
end
