// The headers most of the program's files use, precompiled once for every library of the
// project in clang builds (see quarrow_library). Qt Core and the standard library only: a file
// still includes what it uses, and the gcc builds compile every file without this.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
