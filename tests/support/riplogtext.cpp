// EAC logs for the tests.
#include "riplogtext.h"

namespace testsupport {

namespace {

// Converts sectors to CD time at 75 sectors per second as minutes:seconds.frames, with seconds and
// frames padded to two digits; for example, 4510 sectors is 60 seconds and 10 frames, giving
// "1:00.10".
QString Msf(std::uint32_t sectors) {
  return QStringLiteral("%1:%2.%3")
      .arg(sectors / 75 / 60)
      .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

// Eight uppercase hex digits, zero-padded, so 0xabc becomes "00000ABC".
QString Hex(std::uint32_t value) {
  return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString EacLogText(const QString &title, const std::vector<std::uint32_t> &sectors,
                   const std::vector<std::uint32_t> &crcs, std::optional<std::uint32_t> range) {
  QString text = QStringLiteral("Exact Audio Copy V1.0 beta 3 from 29. August 2011\n\n"
                                "EAC extraction logfile from 1. June 2014, 12:04\n\n%1\n\n"
                                "Used drive  : PLEXTOR BD-R  PX-B950SA   Adapter: 6  ID: 0\n\n"
                                "Null samples used in CRC calculations       : Yes\n\n"
                                "TOC of the extracted CD\n\n"
                                "     Track |   Start  |  Length  | Start sector | End sector \n"
                                "    ---------------------------------------------------------\n")
                     .arg(title);
  // Each track starts where the previous one ended, so lengths 100 and 200 give table rows from
  // sector 0 to 99 and from 100 to 299.
  std::uint32_t start = 0;
  for (std::size_t k = 0; k < sectors.size(); ++k) {
    text += QStringLiteral("       %1  | %2 | %3 |    %4    |   %5   \n")
                .arg(k + 1, 2)
                .arg(Msf(start), 8)
                .arg(Msf(sectors[k]), 8)
                .arg(start, 6)
                .arg(start + sectors[k] - 1, 6);
    start += sectors[k];
  }
  text += QStringLiteral("\n\n");
  // The range section is written only when a range CRC is given, and it comes before any per-track
  // sections; its Test and Copy CRC lines both show that one value.
  if (range) {
    text += QStringLiteral("Range status and errors\n\nSelected range\n\n"
                           "     Filename C:\\rip\\%1.wav\n\n"
                           "     Peak level 98.3 %\n     Range quality 100.0 %\n"
                           "     Test CRC %2\n     Copy CRC %2\n     Copy OK\n\n")
                .arg(title, Hex(*range));
  }
  // The track sections are counted from crcs alone, not from sectors. The heading number is
  // space-padded (" 1") while the file name is zero-padded ("01").
  for (std::size_t k = 0; k < crcs.size(); ++k) {
    text += QStringLiteral("Track %1\n\n     Filename C:\\rip\\%2.wav\n\n"
                           "     Peak level 98.8 %\n     Track quality 100.0 %\n"
                           "     Test CRC %3\n     Copy CRC %3\n     Copy OK\n\n")
                .arg(k + 1, 2)
                .arg(k + 1, 2, 10, QLatin1Char('0'))
                .arg(Hex(crcs[k]));
  }
  // These closing lines end every log, whichever sections came before them.
  text += QStringLiteral("No errors occurred\n\nEnd of status report\n\n");
  return text;
}

} // namespace testsupport
