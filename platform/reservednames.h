// The names the program gives its own files and folders beside the user's output: run folders,
// their owner file, part files of tracks being written and the update lock of an output folder.
// None of them ends in ".mp3", so no track's name can ever take one; a sweep that removes what a
// dead run left recognises it by these names alone.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

// Run folders: "quarrow-" in the temporary folder, ".quarrow-" in an output folder, each
// followed by six random characters; each holds an owner file with the owner's process id.
inline constexpr char kRunTempPrefix[] = "quarrow-";
inline constexpr char kRunTempHiddenPrefix[] = ".quarrow-";
inline constexpr char kRunOwnerFile[] = "owner";
inline constexpr char kRunOwnerFileNew[] = "owner.new";

// The lock file of an output folder that an update run works in.
inline constexpr char kUpdateLockFile[] = ".quarrow-update.lock";

// A file being written beside its final name: ".quarrow-" + the writer's process id + "-" + a
// unique part (letters and digits) + ".part".
inline QString PartFileName(long long ownerPid, const QString &unique) {
  return QStringLiteral(".quarrow-%1-%2.part").arg(ownerPid).arg(unique);
}

// The writer's process id of a part file's name; none for any other name.
inline std::optional<long long> PartFileOwner(const QString &name) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\.quarrow-([1-9][0-9]{0,9})-[0-9a-z]+\\.part$"));
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  return match.captured(1).toLongLong();
}
