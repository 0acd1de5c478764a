// Reading the main window's command line.
#include "ui/commandline.h"

TWindowOptions ParseWindowCommandLine(const QStringList &args) {
  TWindowOptions options;
  bool dirSeen = false;
  bool fileSeen = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      options.Help = true;
      continue;
    }
    if (arg == QLatin1String("--ini") || arg.startsWith(QLatin1String("--ini="))) {
      QString value;
      // "--ini" alone has five characters, so anything longer is the "--ini=" form and takes the
      // rest, possibly empty. The bare form takes the next argument, which is consumed even when
      // it goes unused.
      if (arg.size() > 5)
        value = arg.mid(6);
      else if (i + 1 < args.size())
        value = args.at(++i);
      // Only the first non-empty value counts.
      if (options.IniFile.isNull() && !value.isEmpty())
        options.IniFile = value;
      continue;
    }
    if (arg.isEmpty())
      continue;
    // Arguments that do not start with "/" or are one character long get a null letter and end up
    // in Paths.
    const QChar letter = arg.size() >= 2 && arg.startsWith(u'/') ? arg.at(1) : QChar();
    if (letter == u'A' && arg.size() == 2) {
      options.AutoStart = true;
    } else if ((letter == u'D' || letter == u'F') && arg.size() >= 3 && arg.at(2) == u':') {
      // A colon and at least one character; "/D:" alone is ignored silently.
      bool &seen = letter == u'D' ? dirSeen : fileSeen;
      // "/D:" alone and a repeated /D or /F are dropped, not listed as paths.
      if (arg.size() < 4 || seen)
        continue;
      seen = true;
      options.Sources.append({letter == u'D', arg.mid(3)});
    } else if (letter == u'P' && arg.size() == 3) {
      // A /P with another letter, or a second /P, is dropped; "/Ab" or "/P" alone has the wrong
      // length and goes to Paths.
      if (options.Store.isNull() && (arg.at(2) == u'C' || arg.at(2) == u'U' || arg.at(2) == u'R'))
        options.Store = arg.at(2);
    } else {
      options.Paths.append(arg);
    }
  }
  return options;
}
