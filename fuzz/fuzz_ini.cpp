// The INI reader and writer: any bytes parse; what the writer makes of the parsed document reads
// back as the same sections and entries; the settings object loads the file and saves it again.
#include "fuzzsupport.h"
#include "settings/inidocument.h"
#include "settings/settings.h"

#include <QDir>

namespace {

void ExpectSameEntries(const TIniDocument &a, const TIniDocument &b) {
  if (a.Sections() != b.Sections())
    fuzzsupport::Fail("the sections changed on a write and a read");
  for (const QString &section : a.Sections()) {
    const QList<TIniDocument::TEntry> x = a.Entries(section);
    const QList<TIniDocument::TEntry> y = b.Entries(section);
    if (x.size() != y.size())
      fuzzsupport::Fail("the entry count changed on a write and a read");
    for (qsizetype i = 0; i < x.size(); ++i) {
      if (x[i].Key.compare(y[i].Key, Qt::CaseInsensitive) != 0 || x[i].Value != y[i].Value)
        fuzzsupport::Fail("an entry changed on a write and a read");
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const TIniDocument doc = TIniDocument::Parse(bytes);
  ExpectSameEntries(doc, TIniDocument::Parse(doc.Serialize()));

  // The whole settings store: every key read from these bytes, written back atomically.
  static const QString program = QDir(fuzzsupport::ScratchDir()).filePath(QStringLiteral("q"));
  const QString ini = program + QStringLiteral(".ini");
  if (!fuzzsupport::WriteFile(ini, bytes))
    fuzzsupport::Fail("cannot write the INI file");
  TSettings settings(program);
  settings.ShowError = [](const QString &) {};
  try {
    settings.SelectStore(QLatin1Char('C'));
    settings.Load();
    settings.Save();
  } catch (...) {
    // Refusing the input is an answer; only a crash or a sanitizer report is a finding.
  }
  return 0;
}
