// The registry store on QSettings.
#include "settings/registrystore.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QSettings>
#include <memory>

namespace {

const QString NameKey = QStringLiteral("name");
const QString ValueKey = QStringLiteral("value");

// QSettings for "Software\<organisation>\<application...>"; a path without the leading
// "Software" part is taken as "<organisation>\<application...>".
std::unique_ptr<QSettings> Open(const QString &keyPath) {
  // Empty parts from doubled or trailing backslashes are skipped.
  QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
  // The hive's top key, the first part of the program's own key path.
  const QString top = str::_cmd_userprof_regkey.section(u'\\', 0, 0);
  // The top part is dropped only when it matches, ignoring case; any other first part becomes the
  // organisation.
  if (!parts.isEmpty() && parts.front().compare(top, Qt::CaseInsensitive) == 0)
    parts.removeFirst();
  // "Software\Org\App\Sub" gives organisation Org and application "App/Sub".
  const QString organisation = parts.isEmpty() ? QString() : parts.takeFirst();
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                     parts.join(u'/'));
}

// The message names the store QSettings was using, through fileName().
[[noreturn]] void Fail(const QSettings &settings) {
  throw TError(str::Format(str::_err_s_SettingsStoreAccess, {settings.fileName()}));
}

} // namespace

TIniDocument TRegistryStore::Read() const {
  const auto settings = Open(keyPath_);
  if (settings->status() == QSettings::AccessError)
    Fail(*settings);
  TIniDocument document;
  // Entries are appended, not written, so repeated names within a section survive the round trip.
  for (const QString &section : settings->childGroups()) {
    const int count = settings->beginReadArray(section);
    for (int i = 0; i < count; ++i) {
      settings->setArrayIndex(i);
      document.AppendString(section, settings->value(NameKey).toString(),
                            settings->value(ValueKey).toString());
    }
    settings->endArray();
  }
  return document;
}

void TRegistryStore::Write(const TIniDocument &document) {
  const auto settings = Open(keyPath_);
  // Clearing first makes the stored key mirror the document: sections gone from it disappear.
  settings->clear();
  // Sections() skips sections without entries, so those are not stored.
  for (const QString &section : document.Sections()) {
    const QList<TIniDocument::TEntry> entries = document.Entries(section);
    settings->beginWriteArray(section, static_cast<int>(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
      settings->setArrayIndex(static_cast<int>(i));
      settings->setValue(NameKey, entries[i].Key);
      settings->setValue(ValueKey, entries[i].Value);
    }
    settings->endArray();
  }
  // sync pushes the writes out before status is checked, so a write error reaches Fail.
  settings->sync();
  if (settings->status() != QSettings::NoError)
    Fail(*settings);
}
