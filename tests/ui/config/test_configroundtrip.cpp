// The settings dialog's changes through the whole program: changed and confirmed in the dialog,
// saved to the store as the program does when it closes, loaded again by a fresh settings object
// (the dialog shows them), and used by a conversion of the real command-line program with the
// same store, whose log shows the encoder options.
#include "ui/config/dlgconfig.h"

#include "configtestkit.h"
#include "messages/format.h"
#include "messages/str.h"
#include "testwav.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using ConfigRoundTrip = TConfigDialogTest;

TEST_F(ConfigRoundTrip, ChangedSettingsSurviveARestartAndDriveTheConversion) {
  QTemporaryDir root;
  const QString program = root.filePath(QStringLiteral("quarrow"));
  const QString in = root.filePath(QStringLiteral("in")),
                out = root.filePath(QStringLiteral("out"));
  QDir().mkpath(in + QStringLiteral("/album"));
  QDir().mkpath(out);
  ASSERT_TRUE(
      testsupport::WriteFileBytes(in + QStringLiteral("/album/a.cue"),
                                  "PERFORMER \"架空の楽団\"\nTITLE \"見本\"\nFILE \"a.wav\" WAVE\n"
                                  "  TRACK 01 AUDIO\n    TITLE \"一\"\n    INDEX 01 00:00:00\n"
                                  "  TRACK 02 AUDIO\n    TITLE \"二\"\n    INDEX 01 00:01:00\n"));
  ASSERT_TRUE(testsupport::WriteTestWav(in + QStringLiteral("/album/a.wav"), 2 * 44100));

  // First run of the program: the user changes the settings and closes it.
  {
    TSettings settings(program);
    settings.Load();
    ASSERT_TRUE(Run(settings, [](TDlgConfig &d) {
      d.FLamePath->setText(QStringLiteral("/usr/bin/lame"));
      d.FCompressType->setCurrentWidget(d.tsABR);
      d.FABRBitRate->setValue(96);
      d.FQuality->setValue(2);
      d.FUseVBRUB->click();
      d.FVBRUB->setValue(160);
      d.FLogCmdLine->click();
      d.FOutputFileName->setText(QStringLiteral("%TrackNo,,,02%-%Title%"));
      d.FCueDialect->click();
      d.FCueCodePage->setText(QStringLiteral(" UTF-8 "));
      d.FParallelTracks->setValue(3);
      d.FUpdateMode->click();
      d.FShard->setText(QStringLiteral(" 1/1 "));
      d.pgcMain->setCurrentWidget(d.tbsLog);
      return QDialog::Accepted;
    }));
    settings.Save();
  }

  // The program started again with the same store: the dialog shows the changed values.
  TSettings settings(program);
  settings.Load();
  EXPECT_EQ(settings.DialogPage, 0); // the page is remembered only while the program runs
  Run(settings, [](TDlgConfig &d) {
    EXPECT_EQ(d.FLamePath->text(), QStringLiteral("/usr/bin/lame"));
    EXPECT_EQ(d.FCompressType->currentWidget(), d.tsABR);
    EXPECT_EQ(d.FABRBitRate->value(), 96);
    EXPECT_EQ(d.FQuality->value(), 2);
    EXPECT_TRUE(d.FUseVBRUB->isChecked());
    EXPECT_EQ(d.FVBRUB->value(), 160);
    EXPECT_TRUE(d.FLogCmdLine->isChecked());
    EXPECT_EQ(d.FOutputFileName->text(), QStringLiteral("%TrackNo,,,02%-%Title%"));
    EXPECT_FALSE(d.FCueDialect->isChecked());
    EXPECT_EQ(d.FCueCodePage->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(d.FParallelTracks->value(), 3);
    EXPECT_TRUE(d.FUpdateMode->isChecked());
    EXPECT_EQ(d.FShard->text(), QStringLiteral("1/1"));
    return QDialog::Rejected;
  });

  // A conversion with that store uses them.
  QProcess cli;
  cli.start(QStringLiteral(QUARROW_BIN_DIR "/quarrow-cli"),
            {QStringLiteral("--ini"), settings.SettingsPath, QStringLiteral("--output-home"), out,
             QStringLiteral("--dir"), in});
  ASSERT_TRUE(cli.waitForFinished(120000));
  const QString log = QString::fromUtf8(cli.readAllStandardOutput());
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  EXPECT_TRUE(log.contains(str::Format(str::_log_s_CmdOption,
                                       {QStringLiteral("--abr 96 -B 160 -q 2 -S --noreplaygain")})))
      << log.toStdString();
  EXPECT_EQ(QDir(out + QStringLiteral("/album")).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("01-一.mp3"), QStringLiteral("02-二.mp3")}));
}

} // namespace
