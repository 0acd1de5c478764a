// The headers nearly every test file uses, precompiled once for the whole suite (clang builds;
// see quarrow_test). Holds only GoogleTest, Qt Core and the standard library, so a test file
// still includes what it uses and builds the same without it.
#pragma once

#include "print_qstring.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
