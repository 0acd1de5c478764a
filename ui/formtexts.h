// The captions and hints of the program's windows, as their forms hold them.
#pragma once

#include <QString>

namespace formtext {

// TFormMain
inline const QString MainCaption = QStringLiteral("quarrow");
inline const QString ApplicationTitle = QStringLiteral("QUARROW");
inline const QString HomeDirLabel = QStringLiteral("入力Homeディレクトリ");
inline const QString DropTargetCaption = QStringLiteral("ここにドロップ");
inline const QString DropTargetHint =
    QStringLiteral("処理するCUEファイルまたはCUEファイルを含むディレクトリをここにドロップする");
inline const QString FileListHint =
    QStringLiteral("処理するファイル一覧／ファイルの変換ログ情報を表示");
inline const QString ShutdownCheck = QStringLiteral("変換終了後にシャットダウンする");
// The status bar after a drop, naming what it did not list (not a cue sheet, missing, outside
// the first item's home, or a folder without cue sheets); %1 the names.
inline const QString DropNotTaken = QStringLiteral("一覧に入れなかったもの : %1");
inline const QString DropNotTakenSeparator = QStringLiteral("、");
inline const QString MenuFile = QStringLiteral("ファイル(&F)");
inline const QString MenuEdit = QStringLiteral("編集(&E)");
inline const QString MenuLog = QStringLiteral("ログ(&L)");
// What --help prints.
inline const QString Usage = QStringLiteral(
    "使い方: quarrow [/D:ディレクトリ | /F:ファイル] [/A] [/PC | /PU | /PR] [--ini FILE] "
    "[パス...]\n"
    "  /D:DIR        DIR 配下のcueファイルを一覧に入れる\n"
    "  /F:FILE       cueファイル FILE を一覧に入れる (拡張子は .cue)\n"
    "  /A            一覧に入れたcueファイルの変換をすぐに開始する\n"
    "  /PC, /PU, /PR 環境設定の保存先 (PC: プログラムと同じ場所のINI, PU: ユーザ設定フォルダのINI, "
    "PR: ネイティブ設定)\n"
    "  --ini FILE    INIファイル FILE を環境設定として使う (なければ作る)\n"
    "  パス          cueファイルまたはディレクトリ。ドロップしたときと同じく一覧に入れる\n"
    "  --help        この説明を表示する");

struct TActionText {
  const char *Name;
  QString Caption;
  QString Hint;
};
// In the order of the buttons, top to bottom.
inline const TActionText SelectDir{"actSelectDir", QStringLiteral("ディレクトリ選択(&D)"), {}};
inline const TActionText Execute{"actExecute", QStringLiteral("開始(&E)"),
                                 QStringLiteral("処理を開始する")};
inline const TActionText Break{"actBreak", QStringLiteral("中止(&B)"),
                               QStringLiteral("処理を中断する")};
inline const TActionText ClearList{"actClearList", QStringLiteral("リストクリア(&C)"),
                                   QStringLiteral("ファイルリスト／ログ情報をクリアする")};
inline const TActionText SelectAll{"actSelectAll", QStringLiteral("すべて選択(&A)"),
                                   QStringLiteral("すべてのファイルを選択する")};
inline const TActionText SelectClear{"actSelectClear", QStringLiteral("選択クリア(&R)"),
                                     QStringLiteral("ファイルの選択をすべて解除する")};
inline const TActionText LogClear{"actLogClear", QStringLiteral("ログクリア(&C)"),
                                  QStringLiteral("ログ情報のみをクリアする")};
inline const TActionText LogSave{"actLogSave", QStringLiteral("ログを保存(&S)"),
                                 QStringLiteral("ログをファイルに保存する")};
inline const QString LogSaveNoDirHint =
    QStringLiteral("ログの保存先ディレクトリが設定されていないか存在しないので保存できない "
                   "(環境設定の「ログ」で指定する)");
inline const TActionText Config{"actConfig", QStringLiteral("環境設定(&O)"),
                                QStringLiteral("環境設定ダイアログを開く")};
inline const TActionText Plugin{"actPlugin", QStringLiteral("プラグイン(&P)"),
                                QStringLiteral("プラグイン情報ダイアログを開く")};
inline const TActionText Exit{"actExit", QStringLiteral("終了(&X)"), QStringLiteral("終了する")};
// Not a button: the menu's way (and a double-click on the cue sheet in work) back to the
// progress window once it was closed.
inline const TActionText ShowProgress{"actShowProgress", QStringLiteral("進行状況を表示(&W)"),
                                      QStringLiteral("変換中のcueファイルの進行状況を表示する")};

// TDlgCueInfo
inline const QString CueInfoCaption = QStringLiteral("cueファイル情報");
inline const QString CueInfoTitle = QStringLiteral("TITLE");
inline const QString CueInfoPerformer = QStringLiteral("PERFORMER");
inline const QString CueInfoFile = QStringLiteral("File Name");
inline const QString CueInfoFormat = QStringLiteral("Format");
inline const QString CueInfoNo = QStringLiteral("NO");
inline const QString CueInfoIndex0 = QStringLiteral("INDEX0");
inline const QString CueInfoIndex1 = QStringLiteral("INDEX1");
inline const QString CueInfoLength = QStringLiteral("LENGTH");
inline const QString CueInfoCurrent = QStringLiteral("Current");
inline const QString CueInfoWhole = QStringLiteral("Whole");

// TDlgPluginInfo
inline const QString PluginCaption = QStringLiteral("プラグイン情報");
inline const QString PluginClose = QStringLiteral("閉じる");
inline const QString PluginAbout = QStringLiteral("バージョン情報");
inline const QString PluginConfig = QStringLiteral("設定");

// TDlgAskShutdown. The question names the computer, not one operating system.
inline const QString ShutdownCaption = QStringLiteral("シャットダウン確認");
inline const QString ShutdownQuestion =
    QStringLiteral("コンピュータをシャットダウンします。宜しいですか？");
inline const QString ShutdownOK = QStringLiteral("OK");
inline const QString ShutdownCancel = QStringLiteral("キャンセル");

} // namespace formtext
