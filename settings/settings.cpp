// The settings object: defaults, choice of store, loading and saving in the store's section and
// key order, and the LAME option texts.
#include "settings/settings.h"

#include "macros/quoting.h"
#include "messages/error.h"
#include "messages/str.h"
#include "settings/bangquote.h"
#include "settings/inifile.h"
#include "settings/lamepath.h"
#include "settings/registrystore.h"
#include "settings/storekeys.h"
#include "shared/specialfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <variant>

namespace {

const QString SettingsExtension = QStringLiteral(".ini");

using TField = std::variant<bool TSettings::*, std::int32_t TSettings::*, std::uint8_t TSettings::*,
                            QString TSettings::*>;

// One scalar key of the store: where it lives, the field it fills and its default (a number,
// or a resource text for text keys).
struct TKey {
  // Section and Name refer to the storesection and storekey strings, which must outlive the
  // tables.
  const QString &Section;
  const QString &Name;
  TField Field;
  int Number = 0;
  // Only text keys set Text; a text field without it, such as LamePath, defaults to empty.
  const QString *Text = nullptr;
};

// The scalar keys in the order in which they are read and written.
const std::vector<TKey> &Keys() {
  using S = TSettings;
  // Built once on first use; keys missing from the store are appended by WriteString in this
  // order.
  static const std::vector<TKey> keys = {
      {storesection::System, storekey::UseCueMacro, &S::UseCueMacro, 0},
      {storesection::System, storekey::UseCueID3Tag, &S::UseCueID3Tag, 0},
      {storesection::System, storekey::UseCueOptions, &S::UseCueOptions, 0},
      {storesection::System, storekey::SetHomeOnSingleDirDrag, &S::SetHomeOnSingleDirDrag, 0},
      {storesection::System, storekey::ShowMenu, &S::ShowMenu, 0},
      {storesection::System, storekey::CheckCRC, &S::CheckCRC, 0},
      {storesection::System, storekey::CRCType, &S::CRCType, 0},
      {storesection::System, storekey::CRCCaption, &S::CRCCaption, 0,
       &str::_env_default_CRCCaption},
      {storesection::System, storekey::CheckTrackCRC, &S::CheckTrackCRC, 1},
      {storesection::System, storekey::ParallelTracks, &S::ParallelTracks, 0},
      {storesection::System, storekey::CueCodePage, &S::CueCodePage, 0},
      {storesection::System, storekey::CueDialect, &S::CueDialect, 1},
      {storesection::System, storekey::UpdateMode, &S::UpdateMode, 0},
      {storesection::System, storekey::Shard, &S::Shard, 0},
      {storesection::Lame, storekey::CompressType, &S::CompressType, 2},
      {storesection::Lame, storekey::CBRPreset, &S::CBRPreset, 8},
      {storesection::Lame, storekey::VBRLevel, &S::VBRLevel, 1},
      {storesection::Lame, storekey::ABRBitRate, &S::ABRBitRate, 128},
      {storesection::Lame, storekey::Quality, &S::Quality, 3},
      {storesection::Lame, storekey::UseVBRLB, &S::UseVBRLB, 0},
      {storesection::Lame, storekey::VBRLB, &S::VBRLB, 0},
      {storesection::Lame, storekey::UseVBRUB, &S::UseVBRUB, 0},
      {storesection::Lame, storekey::VBRUB, &S::VBRUB, 320},
      {storesection::Lame, storekey::CLList, &S::CLList, 0, &str::_env_default_CLList},
      {storesection::Lame, storekey::LamePath, &S::LamePath, 0},
      {storesection::Lame, storekey::CustomOptions, &S::CustomOptions, 0},
      {storesection::Lame, storekey::OtherOption1, &S::OtherOption1, 0,
       &str::_env_default_OtherOption1},
      {storesection::Lame, storekey::OtherOption2, &S::OtherOption2, 0,
       &str::_env_default_OtherOption2},
      {storesection::Lame, storekey::UseOtherOption1, &S::UseOtherOption1, 1},
      {storesection::Lame, storekey::UseOtherOption2, &S::UseOtherOption2, 0},
      {storesection::Lame, storekey::LameStallTime, &S::LameStallTime, 300},
      {storesection::Tag, storekey::TagVerMJ, &S::TagVerMJ, 3},
      {storesection::Tag, storekey::TagVerMNV23, &S::TagVerMNV23, 0},
      {storesection::Tag, storekey::TagVerMNV24, &S::TagVerMNV24, 0},
      {storesection::Tag, storekey::TagTextCodeV23, &S::TagTextCodeV23, 1},
      {storesection::Tag, storekey::TagTextCodeV24, &S::TagTextCodeV24, 1},
      {storesection::Tag, storekey::TagPadSize, &S::TagPadSize, 256},
      {storesection::Tag, storekey::UseTagInfo, &S::UseTagInfo, 1},
      {storesection::Tag, storekey::TagTermNull, &S::TagTermNull, 0},
      {storesection::Tag, storekey::TagNoEmptyTag, &S::TagNoEmptyTag, 0},
      {storesection::Tag, storekey::UseCoverArt, &S::UseCoverArt, 1},
      {storesection::Tag, storekey::CoverMaxSide, &S::CoverMaxSide, 1000},
      {storesection::Tag, storekey::CoverFileNames, &S::CoverFileNames, 0,
       &str::_env_default_CoverFileNames},
      {storesection::Tag, storekey::CopyCoverArt, &S::CopyCoverArt, 0},
      {storesection::Tag, storekey::ReplayGain, &S::ReplayGain, 0},
      {storesection::Tag, storekey::ReplayGainTruePeak, &S::ReplayGainTruePeak, 0},
      {storesection::Output, storekey::OutputHomeDirSelection, &S::OutputHomeDirSelection, 0},
      {storesection::Output, storekey::OutputHomeDirName, &S::OutputHomeDirName, 0,
       &str::_env_default_Output_HomeDir},
      {storesection::Output, storekey::OutputMP3DirSelection, &S::OutputMP3DirSelection, 0},
      {storesection::Output, storekey::AddSuffixOnExistDir, &S::AddSuffixOnExistDir, 1},
      {storesection::Output, storekey::MP3DirNameReplace, &S::MP3DirNameReplace, 0},
      {storesection::Output, storekey::OutputMP3DirName, &S::OutputMP3DirName, 0,
       &str::_env_default_MP3DirName},
      {storesection::Output, storekey::OutputFileName, &S::OutputFileName, 0,
       &str::_env_default_FileName},
      {storesection::Output, storekey::AddSuffixOnExistFile, &S::AddSuffixOnExistFile, 1},
      {storesection::Output, storekey::WriteMP3CueSheet, &S::WriteMP3CueSheet, 0},
      {storesection::Output, storekey::HiddenTrackOne, &S::HiddenTrackOne, 0},
      {storesection::Output, storekey::CharMap, &S::CharMap, 0, &str::_env_default_charmap},
      {storesection::Log, storekey::LogCueSentence, &S::LogCueSentence, 0},
      {storesection::Log, storekey::LogCueMacroDef, &S::LogCueMacroDef, 0},
      {storesection::Log, storekey::LogCueID3TagDef, &S::LogCueID3TagDef, 0},
      {storesection::Log, storekey::LogCueOptionDef, &S::LogCueOptionDef, 0},
      {storesection::Log, storekey::LogCmdLine, &S::LogCmdLine, 0},
      {storesection::Log, storekey::LogID3Tag, &S::LogID3Tag, 0},
      {storesection::Log, storekey::LogAutoExpand, &S::LogAutoExpand, 0},
      {storesection::Log, storekey::LogAutoSave, &S::LogAutoSave, 0},
      {storesection::Log, storekey::LogDirName, &S::LogDirName, 0},
      {storesection::CCoordinator, storekey::UseACC, &S::UseACC, 0},
      {storesection::CCoordinator, storekey::AccMatchAsText, &S::AccMatchAsText, 0},
  };
  return keys;
}

// The cue sheet information window's keys in [Status], default -1.
const std::vector<TKey> &StatusKeys() {
  using S = TSettings;
  // Kept apart from Keys() because Load and Save handle these after the main window's geometry.
  static const std::vector<TKey> keys = {
      {storesection::Status, storekey::CSWidth, &S::CSWidth, -1},
      {storesection::Status, storekey::CSHeight, &S::CSHeight, -1},
      {storesection::Status, storekey::CSTop, &S::CSTop, -1},
      {storesection::Status, storekey::CSLeft, &S::CSLeft, -1},
  };
  return keys;
}

QString DefaultText(const TKey &key) {
  return key.Text ? *key.Text : QString();
}

void SetDefault(TSettings &settings, const TKey &key) {
  // The conversion follows the field's type: bool fields take Number != 0 and integer fields take
  // Number cast, so CBRPreset starts at 8.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, QString>)
          settings.*member = DefaultText(key);
        else if constexpr (std::is_same_v<T, bool>)
          settings.*member = key.Number != 0;
        else
          settings.*member = static_cast<T>(key.Number);
      },
      key.Field);
}

void ReadKey(TSettings &settings, const TIniDocument &doc, const TKey &key) {
  const QString &name = key.Name;
  // The stored text, integer or flag replaces the field, with the key's default when missing; a
  // std::uint8_t field keeps only the low 8 bits, so a stored 300 becomes 44 and -1 becomes 255.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, QString>)
          settings.*member = doc.ReadString(key.Section, name, DefaultText(key));
        else if constexpr (std::is_same_v<T, bool>)
          settings.*member = doc.ReadBool(key.Section, name, key.Number != 0);
        else if constexpr (std::is_same_v<T, std::uint8_t>)
          settings.*member =
              static_cast<std::uint8_t>(doc.ReadInteger(key.Section, name, key.Number) & 0xFF);
        else
          settings.*member = doc.ReadInteger(key.Section, name, key.Number);
      },
      key.Field);
}

void WriteKey(const TSettings &settings, TIniDocument &doc, const TKey &key) {
  const QString &name = key.Name;
  // settings is const here, so the member type carries const and remove_cvref_t strips it for the
  // type tests; the character map goes through BangQuote, which CheckedCharMap undoes on loading,
  // and every integer field is written as int.
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, QString>)
          doc.WriteString(key.Section, name,
                          name == storekey::CharMap ? BangQuote(settings.*member)
                                                    : settings.*member);
        else if constexpr (std::is_same_v<T, bool>)
          doc.WriteBool(key.Section, name, settings.*member);
        else
          doc.WriteInteger(key.Section, name, static_cast<int>(settings.*member));
      },
      key.Field);
}

// A stored character map without its quoting, or the default when it is not nine characters or
// holds a character that may not appear in a file name.
QString CheckedCharMap(const QString &stored) {
  const QString map = BangUnquote(stored);
  // The map must have exactly as many characters as the default map.
  if (map.size() != str::_env_default_charmap.size())
    return str::_env_default_charmap;
  for (QChar c : str::_env_default_charmap_inv)
    if (map.contains(c))
      return str::_env_default_charmap;
  return map;
}

QString WithTrailingSeparator(const QString &dir) {
  // "/a" gives "/a/"; an empty text gives "/", the root.
  return dir.endsWith(u'/') ? dir : dir + u'/';
}

// The settings file's name: the program's name with the extension ".ini".
QString IniFileName(const QFileInfo &program) {
  // completeBaseName drops only the last suffix: "app.exe" gives "app.ini" and "my.app" gives
  // "my.ini".
  return program.completeBaseName() + SettingsExtension;
}

} // namespace

QString RunningProgramPath() {
  // Without a QCoreApplication, applicationFilePath cannot be asked, so the path comes from
  // /proc/self/exe on Linux; canonicalFilePath is empty when that cannot be resolved.
  if (QCoreApplication::instance())
    return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

TSettings &Settings() {
  // A function-local static, constructed on the first call; C++ makes that construction
  // thread-safe.
  static TSettings settings;
  return settings;
}

TSettings::TSettings() : TSettings(RunningProgramPath()) {}

TSettings::TSettings(const QString &programPath)
    : programPath_(QFileInfo(programPath).absoluteFilePath()) {
  const QFileInfo program(programPath_);
  // The default store is the INI file beside the program; SelectStore or SelectDefaultStore may
  // move it.
  SettingsPath = WithTrailingSeparator(program.absolutePath()) + IniFileName(program);
  for (const TKey &key : Keys())
    SetDefault(*this, key);
  for (const TKey &key : StatusKeys())
    SetDefault(*this, key);
  // The lists start from resource texts; Load replaces them only when their sections exist.
  TagList = DefaultTagList();
  DirNameReplaceInfo = DefaultDirNameReplaceInfo();
}

TSettings::~TSettings() = default;

QStringList TSettings::DefaultTagList() {
  return SplitBangList(str::_env_default_id3tags, u',');
}

QStringList TSettings::DefaultDirNameReplaceInfo() {
  QStringList rules;
  // Commas inside quotes do not split the default rules; each piece is then unquoted.
  for (const QString &piece : SplitOutsideQuotes(str::_env_default_DirRenameInfo, u','))
    rules << BangUnquote(piece);
  return rules;
}

void TSettings::Report(const QString &message) const {
  // Without a ShowError callback the message goes to Qt's warning output.
  if (ShowError)
    ShowError(message);
  else
    qWarning("%s", qUtf8Printable(message));
}

void TSettings::SelectStore(QChar letter) {
  const QFileInfo program(programPath_);
  const QString name = IniFileName(program);
  // 'C' is the program's folder, 'U' a folder under the per-user local application data folder,
  // and any other letter the registry key named after the program.
  if (letter == u'C') {
    TSettingsWriteGuard guard(lock_);
    SettingsPath = WithTrailingSeparator(program.absolutePath()) + name;
  } else if (letter == u'U') {
    try {
      const QString folder = GetSpecialFolderPath(nullptr, CSIDL_LOCAL_APPDATA);
      // Without the per-user folder the directory would land in the file system's root.
      if (folder.isEmpty())
        throw TError(str::_cmd_err_createuserprofpath);
      // Backslashes in the resource path become '/' for QDir.
      QString relative = str::_cmd_userprof_path;
      relative.replace(u'\\', u'/');
      const QString dir = WithTrailingSeparator(folder) + relative;
      // mkpath creates missing parent folders too; an existing folder is left as it is.
      if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw TError(str::_cmd_err_createuserprofpath);
      // Only the assignment runs under the write lock; folder lookup and creation run before it is
      // taken.
      TSettingsWriteGuard guard(lock_);
      SettingsPath = WithTrailingSeparator(dir) + name;
    } catch (const TError &error) {
      Report(error.Message);
    }
  } else {
    TSettingsWriteGuard guard(lock_);
    UseRegistry = true;
    // The key path is the resource key followed directly by the program's base name, so any
    // separator must come from the resource text.
    SettingsPath = str::_cmd_userprof_regkey + program.completeBaseName();
  }
}

bool TSettings::ProgramIsInstalled() const {
  const QDir folder = QFileInfo(programPath_).absoluteDir();
  // /usr/bin/app with a folder /usr/lib/quarrow counts as installed.
  return folder.dirName() == QLatin1String("bin") &&
         QFileInfo(folder.filePath(QStringLiteral("../lib/quarrow"))).isDir();
}

void TSettings::SelectDefaultStore() {
  // An installed program or an unwritable program folder moves settings to the per-user folder;
  // otherwise the file beside the program is kept.
  if (ProgramIsInstalled() || !QFileInfo(QFileInfo(programPath_).absolutePath()).isWritable())
    SelectStore(u'U');
}

std::unique_ptr<TSettingsStore> TSettings::OpenStore() const {
  // A fresh store object for each call, of the kind and path that SelectStore last chose.
  if (UseRegistry)
    return std::make_unique<TRegistryStore>(SettingsPath);
  return std::make_unique<TIniFileStore>(SettingsPath);
}

void TSettings::Load(TWindowGeometry *window) {
  // Load assigns fields, so the whole read runs under the write lock.
  TSettingsWriteGuard guard(lock_);
  const TIniDocument doc = OpenStore()->Read();

  for (const TKey &key : Keys())
    ReadKey(*this, doc, key);
  // An empty LAME path, stored or defaulted, is filled from FindLamePath.
  if (LamePath.isEmpty())
    LamePath = FindLamePath();

  // A missing tag list section leaves the default list in place.
  doc.ReadItemList(storesection::TagList, TagList);
  if (doc.SectionExists(storesection::DirNameReplaceInfo))
    DirNameReplaceInfo = doc.ReadSectionValues(storesection::DirNameReplaceInfo);
  doc.ReadItemList(storesection::ACCInfo, ACCInfo);

  if (window) {
    // The window's current geometry is the default for each missing key.
    window->Width = doc.ReadInteger(storesection::Status, storekey::Width, window->Width);
    window->Height = doc.ReadInteger(storesection::Status, storekey::Heigth, window->Height);
    window->Top = doc.ReadInteger(storesection::Status, storekey::Top, window->Top);
    window->Left = doc.ReadInteger(storesection::Status, storekey::Left, window->Left);
  }
  for (const TKey &key : StatusKeys())
    ReadKey(*this, doc, key);

  // The level table is rebuilt only after CLList has been read.
  ParseLevelList(LevelCount, CLList, LevelTable);
  // The map is checked last, after ReadKey loaded its quoted stored form.
  CharMap = CheckedCharMap(CharMap);
}

void TSettings::Save(const TWindowGeometry *window) {
  TSettingsWriteGuard guard(lock_);
  const std::unique_ptr<TSettingsStore> store = OpenStore();
  // Saving starts from the store's current contents and changes only its own keys, so other
  // sections and keys survive.
  TIniDocument doc = store->Read();

  for (const TKey &key : Keys())
    WriteKey(*this, doc, key);

  doc.WriteItemList(storesection::TagList, TagList);
  doc.EraseSection(storesection::DirNameReplaceInfo);
  for (const QString &rule : DirNameReplaceInfo) {
    // Each rule splits at its first '=': "a=b=c" stores key "a" with value "b=c", and a rule
    // without '=' stores the whole rule with an empty value.
    const qsizetype eq = rule.indexOf(u'=');
    doc.AppendString(storesection::DirNameReplaceInfo, eq < 0 ? rule : rule.left(eq),
                     eq < 0 ? QString() : rule.mid(eq + 1));
  }
  doc.WriteItemList(storesection::ACCInfo, ACCInfo);

  if (window) {
    doc.WriteInteger(storesection::Status, storekey::Width, window->Width);
    doc.WriteInteger(storesection::Status, storekey::Heigth, window->Height);
    doc.WriteInteger(storesection::Status, storekey::Top, window->Top);
    doc.WriteInteger(storesection::Status, storekey::Left, window->Left);
  }
  for (const TKey &key : StatusKeys())
    WriteKey(*this, doc, key);

  // Writes back the whole document; the registry store raises TError on failure.
  store->Write(doc);
}

QString TSettings::BoundOptions() const {
  QString text;
  if (UseVBRLB)
    text = QStringLiteral("-b %1").arg(VBRLB);
  if (UseVBRUB) {
    if (!text.isEmpty())
      text += u' ';
    text += QStringLiteral("-B %1").arg(VBRUB);
  }
  return text;
}

QString TSettings::CurrentOptions() const {
  QString text;
  const QString bounds = BoundOptions();
  // Types 1 and 2 add the bitrate bounds, type 0 does not, type 3 uses CustomOptions as typed, and
  // any other value gives no method text.
  switch (CompressType) {
  case 0:
    text = MethodOptions(ltCBR, CBRPreset);
    break;
  case 1:
  case 2:
    text = CompressType == 1 ? MethodOptions(ltABR, ABRBitRate) : MethodOptions(ltVBR, VBRLevel);
    if (!bounds.isEmpty())
      text += u' ' + bounds;
    break;
  case 3:
    text = CustomOptions;
    break;
  default:
    break;
  }
  // The quality option and the enabled other options follow for every type; an enabled but empty
  // other option still adds a space here.
  text += QualityOption(Quality);
  if (UseOtherOption1)
    text += u' ' + OtherOption1;
  if (UseOtherOption2)
    text += u' ' + OtherOption2;
  return text;
}

LevelCode TSettings::LevelCodeOf(int n) const {
  // n counts from 1: with three levels, 3 reads LevelTable[2], while 0 or 4 give -1.
  if (n <= 0 || n > LevelTable.size())
    return -1;
  return LevelTable[n - 1].Value;
}

QString TSettings::OptionsForLevel(int n, bool strict) const {
  const LevelCode code = LevelCodeOf(n);
  // An unknown level gives empty text when strict, otherwise the current options.
  if (code == -1)
    return strict ? QString() : CurrentOptions();
  QString text = LevelTable[n - 1].Text;
  // The method type is the code's top 8 bits: the code 0x01000080 gives type 1.
  const int type = static_cast<int>(static_cast<std::uint32_t>(code) >> 24);
  const QString bounds = BoundOptions();
  // Unlike CurrentOptions, no quality option is appended, and empty other options are skipped.
  if ((type == ltABR || type == ltVBR) && !bounds.isEmpty())
    text += u' ' + bounds;
  if (UseOtherOption1 && !OtherOption1.isEmpty())
    text += u' ' + OtherOption1;
  if (UseOtherOption2 && !OtherOption2.isEmpty())
    text += u' ' + OtherOption2;
  return text;
}
