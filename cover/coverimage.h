// TCoverImage: the half of the cover picture's preparation that decodes, scales and encodes
// pictures with Qt Gui, in a module of its own (quarrow-coverimage.so beside the programs,
// lib/quarrow when installed). PrepareCoverPicture loads it when a run first finds a picture, so
// a run without one never maps Qt Gui.
#pragma once

#include "cover/coverpicture.h"

inline constexpr char kCoverImageModule[] = "quarrow-coverimage.so";
// Raised whenever the table below changes.
inline constexpr int kCoverImageInterface = 1;

struct TCoverImage {
  // PrepareCoverPicture's work for bytes whose signature names `mime` ("image/jpeg" or
  // "image/png"), with the same results.
  bool (*Prepare)(const QByteArray &bytes, const QString &mime, int maxSide, TCoverPicture &picture,
                  QString &error);
};
