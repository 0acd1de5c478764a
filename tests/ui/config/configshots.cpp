// quarrow-config-shots: shows the settings dialog on each of its pages and sub-pages, the rule
// dialog and the tag dialog, and saves what each window draws as a PNG file in the folder given
// on the command line. scripts/screenshots-config runs it under a real X server.
#include "settings/settings.h"
#include "ui/config/dlgacc.h"
#include "ui/config/dlgconfig.h"
#include "ui/config/dlgid3tag.h"
#include "ui/config/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTreeWidget>
#include <functional>

namespace {

// Lets the window reach the screen and paint, then saves what it draws.
bool Shoot(QWidget &window, const QString &path) {
  window.show();
  window.raise();
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  const bool saved = window.grab().save(path);
  QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << "\n";
  return saved;
}

// Takes one picture per page from inside the settings dialog's run, then cancels it.
class TShotPrompts : public TConfigPrompts {
public:
  int RunDialog(QDialog &dialog) override {
    if (Script)
      Script(dialog);
    return QDialog::Rejected;
  }
  std::function<void(QDialog &)> Script;
};

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "usage: quarrow-config-shots OUTPUT-FOLDER\n";
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);

  // A store with the kind of values a user has: an encoder, the CRC check, a few rules.
  QTemporaryDir dir;
  TSettings settings(dir.filePath(QStringLiteral("quarrow")));
  QFile ini(settings.SettingsPath);
  if (!ini.open(QIODevice::WriteOnly))
    return 1;
  ini.write("[System]\nUseCueMacro=1\nUseCueID3Tag=1\nCheckCRC=1\n"
            "[Lame]\nLamePath=/usr/bin/lame\nUseVBRLB=1\nVBRLB=64\n"
            "[Output]\nOutputMP3DirSelection=0\nMP3DirNameReplace=1\n"
            "[Log]\nLogCmdLine=1\nLogAutoExpand=1\nLogDirName=/home/user/Music/logs\n"
            "[Tag]\nReplayGain=2\nCopyCoverArt=1\n"
            "[CCoordinator]\nUseACC=1\n"
            "[DirNameReplaceInfo]\n^[EAC]=[MP3]\n(FLAC)=(MP3)\n"
            "[ACCInfo]\nItem0=1:AGenre^Classic,Jazz\nItem1=5:AGenre=Speech\n"
            "Item2=3:APerformer>\"Live, Tokyo\"\n");
  ini.close();
  settings.Load();

  bool ok = true;
  TShotPrompts prompts;
  prompts.Script = [&](QDialog &window) {
    auto &dialog = static_cast<TDlgConfig &>(window);
    const struct {
      QWidget *page;
      QTabWidget *sub;
      QWidget *subPage;
      const char *name;
    } shots[] = {
        {dialog.tbsSystem, nullptr, nullptr, "config-system"},
        {dialog.tbsLame, dialog.pgcLameDetail, dialog.tbsCompression, "config-lame"},
        {dialog.tbsLame, dialog.pgcLameDetail, dialog.tbsOtherOption, "config-lame-options"},
        {dialog.tbsOutput, dialog.pgcOutput, dialog.tbsOutputDir, "config-output-dir"},
        {dialog.tbsOutput, dialog.pgcOutput, dialog.tbsOutputFile, "config-output-file"},
        {dialog.tbsID3Tag, dialog.pgcID3Tag, dialog.tbsTagOption, "config-id3"},
        {dialog.tbsID3Tag, dialog.pgcID3Tag, dialog.tbsTagList, "config-id3-taglist"},
        {dialog.tbsID3Tag, dialog.pgcID3Tag, dialog.tbsTagExtra, "config-id3-cover-replaygain"},
        {dialog.tbsLog, nullptr, nullptr, "config-log"},
        {dialog.tbsACC, nullptr, nullptr, "config-acc"},
        {dialog.tbsAbout, nullptr, nullptr, "config-about"},
    };
    for (const auto &shot : shots) {
      dialog.pgcMain->setCurrentWidget(shot.page);
      if (shot.sub)
        shot.sub->setCurrentWidget(shot.subPage);
      ok =
          Shoot(dialog, out + u'/' + QString::fromLatin1(shot.name) + QStringLiteral(".png")) && ok;
    }

    TDlgACCDef rule(&dialog, settings);
    rule.SetMacroName(QStringLiteral("AGenre"));
    rule.SetKeywords(QStringLiteral("Classic,Jazz"));
    rule.SetCondition(u'^');
    rule.SetLevel(1);
    ok = Shoot(rule, out + QStringLiteral("/dlgacc.png")) && ok;

    TDlgID3TagDef tag(&dialog, dialog.FTagListCtrl, prompts);
    tag.SetTagName(QStringLiteral("TCOM"));
    tag.SetTagText(QStringLiteral("%Composer%"));
    ok = Shoot(tag, out + QStringLiteral("/dlgid3tag.png")) && ok;
  };
  TDlgConfig::Execute(nullptr, settings, prompts);
  return ok ? 0 : 1;
}
