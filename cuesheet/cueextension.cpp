// The extension-line dispatcher and its three definition parsers.
#include "cuesheet/cueextension.h"

#include "cuesheet/cuesheet.h"
#include "id3/tagname.h"
#include "macros/catalogue.h"
#include "macros/quoting.h"
#include "macros/strtoint.h"
#include "messages/format.h"
#include "messages/str.h"
#include "settings/settings.h"

namespace {

enum class ExtensionKind { None, Option, ID3Tag, Macro };

// Keywords compare without regard to case, and a bare ID3TAG counts as QUARROW:ID3TAG. A kind
// whose setting is off gives None, so its lines are skipped without any message. The settings stay
// read-locked while they are looked at.
ExtensionKind kindOf(TSettings &settings, const QString &keyword) {
  auto is = [&](const char *k) {
    return keyword.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
  };
  TSettingsReadGuard guard(settings.Lock());
  if (is("QUARROW:OPTION"))
    return settings.UseCueOptions ? ExtensionKind::Option : ExtensionKind::None;
  if (is("QUARROW:ID3TAG") || is("ID3TAG"))
    return settings.UseCueID3Tag ? ExtensionKind::ID3Tag : ExtensionKind::None;
  if (is("QUARROW:MACRO"))
    return settings.UseCueMacro ? ExtensionKind::Macro : ExtensionKind::None;
  return ExtensionKind::None;
}

int trackNoOf(const TCueTrack *track) {
  return track ? track->Position : 0;
}

// The message gets the 1-based line number and the definition text, and is filed under the track's
// position, or under 0 at album level.
void lineError(TCueSheet &sheet, const TCueTrack *track, const QString &message, int lineIndex,
               const QString &definition) {
  sheet.Report(trackNoOf(track), cmkError, str::Format(message, {lineIndex + 1, definition}));
}

// The definition split at its first '=' outside quotes: name part trimmed, and the rest (not
// trimmed). hasValue is false when there is no '='.
struct Definition {
  int equals = 0; // 1-based position of '=', 0 when none
  QString name;
  QString rest;
};

// For example, with Artist="A", equals is 7, name is Artist, and rest is "A" with its quotes.
// Blanks right after the '=' stay in rest.
Definition splitDefinition(const QString &definition) {
  Definition d;
  d.equals = FindCharOutsideQuotes(definition, QLatin1Char('='));
  if (d.equals == 0) {
    d.name = TrimBlanks(definition);
  } else {
    d.name = TrimBlanks(definition.left(d.equals - 1));
    d.rest = definition.mid(d.equals);
  }
  return d;
}

} // namespace

void DispatchExtensionLine(TCueSheet &sheet, const QString &line, const QString &keyword,
                           TCueTrack *track, int lineIndex) {
  const ExtensionKind kind = kindOf(*sheet.Config, keyword);
  if (kind == ExtensionKind::None)
    return;
  // The definition is the text after the keyword's first occurrence, trimmed. A line without the
  // keyword, or with nothing after it, is dropped without a message.
  const qsizetype at = line.indexOf(keyword);
  if (at < 0)
    return;
  const QString definition = TrimBlanks(line.mid(at + keyword.size()));
  if (definition.isEmpty())
    return;
  switch (kind) {
  case ExtensionKind::Option:
    ParseOptionDef(sheet, definition, lineIndex, track);
    break;
  case ExtensionKind::ID3Tag:
    ParseID3TagDef(sheet, definition, lineIndex, track);
    break;
  case ExtensionKind::Macro:
    ParseMacroDef(sheet, definition, lineIndex, track);
    break;
  // This case is never reached after the early return; it keeps the switch covering every kind.
  case ExtensionKind::None:
    break;
  }
}

void ParseOptionDef(TCueSheet &sheet, const QString &definition, int lineIndex, TCueTrack *track) {
  const int eq = FindCharOutsideQuotes(definition, QLatin1Char('='));
  // When eq equals the size, '=' is the last character (as in Compression=), so there is no value.
  // When eq is 1 (as in =5), there is no name.
  if (eq == 0 || eq == definition.size()) {
    lineError(sheet, track, str::_err_ds_NoOptionValue, lineIndex, definition);
    return;
  }
  if (eq == 1) {
    lineError(sheet, track, str::_err_ds_NoOptionName, lineIndex, definition);
    return;
  }
  const QString name = TrimBlanks(definition.left(eq - 1));
  const QString value = definition.mid(eq);
  // Only Compression and OutputDir are taken; any other name returns with neither error nor
  // report. Compression must give a level that LevelByName does not map to 0, and OutputDir is
  // refused inside a track.
  if (name.compare(QLatin1String("Compression"), Qt::CaseInsensitive) == 0) {
    const int level = TSettings::LevelByName(value);
    if (level == 0) {
      lineError(sheet, track, str::_err_ds_InvalidOptionValue, lineIndex, definition);
      return;
    }
  } else if (name.compare(QLatin1String("OutputDir"), Qt::CaseInsensitive) == 0) {
    if (track) {
      lineError(sheet, track, str::_err_ds_AlubumLevelOnlyOption, lineIndex, definition);
      return;
    }
  } else {
    return;
  }
  // The option is kept as name=value, with the name as written and the value untrimmed, in the
  // track's list or the album's.
  QStringList &options = track ? track->Options : sheet.AlbumOptions;
  options.append(str::Format(QStringLiteral("%s=%s"), {name, value}));
  sheet.Report(trackNoOf(track), cmkCueOptionDef, name, value);
}

void ParseID3TagDef(TCueSheet &sheet, const QString &definition, int lineIndex, TCueTrack *track) {
  const Definition d = splitDefinition(definition);
  const TTagName tag = ParseTagName(d.name);
  if (!tag.IsValid()) {
    lineError(sheet, track, str::_err_ds_InvalidID3TAGName, lineIndex, definition);
    return;
  }
  // Define and Undefine get this canonical name, not the one written in the sheet.
  const QString name = CanonicalTagName(tag.ID, tag.Extension);
  TID3TagList &list = track ? track->ID3Tags : sheet.AlbumID3Tags;
  if (d.equals != 0) {
    QString text;
    bool quoted = false;
    // The value must be a quoted string: an unquoted one, or one ParseQuotedString rejects, is an
    // error. A false from Define is reported as a duplicate.
    if (!ParseQuotedString(TrimBlanks(d.rest), text, quoted) || !quoted) {
      lineError(sheet, track, str::_err_ds_InvalidID3TagValue, lineIndex, definition);
      return;
    }
    if (!list.Define(name, text, tag.Latin1)) {
      lineError(sheet, track, str::_err_ds_DuplicateID3Tag, lineIndex, definition);
      return;
    }
    // A Latin-1 tag is reported with '@' before its name.
    sheet.Report(trackNoOf(track), cmkCueID3TagDef, tag.Latin1 ? QLatin1Char('@') + name : name,
                 str::Format(QStringLiteral("\"%s\""), {text}));
  } else {
    if (!list.Undefine(name)) {
      lineError(sheet, track, str::_err_ds_FailToUndefID3Tag, lineIndex, definition);
      return;
    }
    sheet.Report(trackNoOf(track), cmkCueID3TagDef, name, str::_txt_ID3TAG_Undef);
  }
}

void ParseMacroDef(TCueSheet &sheet, const QString &definition, int lineIndex, TCueTrack *track) {
  const Definition d = splitDefinition(definition);
  if (!IsValidMacroName(d.name)) {
    lineError(sheet, track, str::_err_ds_InvalidMacroName, lineIndex, definition);
    return;
  }
  TMacroList &macros = track ? track->Macros : sheet.AlbumMacros;
  const int trackNo = trackNoOf(track);
  // Without '=' the macro is undefined; a failing Undefine is reported with the duplicate-name
  // message.
  if (d.equals == 0) {
    if (!macros.Undefine(d.name)) {
      lineError(sheet, track, str::_err_ds_DuplicateMacroName, lineIndex, definition);
      return;
    }
    sheet.Report(trackNo, cmkCueMacroDef, d.name, str::_txt_Macro_Undef);
    return;
  }
  QString text;
  bool quoted = false;
  if (!ParseQuotedString(TrimBlanks(d.rest), text, quoted)) {
    lineError(sheet, track, str::_err_ds_InvalidMacroValue, lineIndex, definition);
    return;
  }
  // A quoted value makes a text macro. An unquoted one must be an integer: for example, Disc=2
  // gives the number 2, and Disc=two gives an invalid-number error.
  if (quoted) {
    if (!macros.SetText(d.name, text, false)) {
      lineError(sheet, track, str::_err_ds_DuplicateMacroName, lineIndex, definition);
      return;
    }
    sheet.Report(trackNo, cmkCueMacroDef, d.name, str::Format(QStringLiteral("\"%s\""), {text}));
    return;
  }
  int number = 0;
  if (!TryStrToInt(text, number)) {
    lineError(sheet, track, str::_err_ds_InvalidNumValue, lineIndex, definition);
    return;
  }
  if (!macros.SetNumber(d.name, number, false)) {
    lineError(sheet, track, str::_err_ds_DuplicateMacroName, lineIndex, definition);
    return;
  }
  sheet.Report(trackNo, cmkCueMacroDef, d.name, str::Format(QStringLiteral("%i"), {number}));
}
