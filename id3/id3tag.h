// TID3Tag: one ID3v2.3 or ID3v2.4 tag being built, as an ordered list of frames (TID3TagInfo)
// under their keys, and its byte layout.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;
struct TID3TagOptions;

// One frame. Type is one of TID3FrameType (id3/tagname.h).
class TID3TagInfo {
public:
  int Type = 0;
  QString ID;          // four characters, upper case
  QString Description; // user text, user URL and comment frames; empty otherwise
  QString Text;        // the text, the URL or the comment
  QString Language;    // comment frames: three letters
  bool Latin1 = false; // written with encoding 0 whatever the tag-wide encoding
  std::uint16_t Flags = 0;
  // A year frame (id3/yearframe.h) whose text held no one year, written as it was given.
  bool DateKept = false;
  // Attached picture frames (type ftPicture): the MIME type, the picture type (3 front cover)
  // and the picture's bytes as they are stored.
  QString MimeType;
  std::uint8_t PictureType = 0;
  QByteArray Picture;
};

class TID3Tag {
public:
  // version: major version in the high byte (3 or 4), revision in the low byte. An encoding
  // above 3 is stored as 1.
  TID3Tag(std::uint16_t version, std::uint16_t padding, bool terminate, bool omitBOM,
          std::uint8_t encoding);
  explicit TID3Tag(const TID3TagOptions &options);

  // Adds a frame for a tag name such as "TALB", "@TRCK", "TXXX.DISCID" or "COMM.jpn.memo".
  // A year frame's text is written as the year or date it holds (id3/yearframe.h).
  // Returns the frame's index, or -1 (nothing added) when the name is invalid or a frame of the
  // same key (the canonical name, compared without regard to case) is already there.
  int AddFrame(const QString &tagName, const QString &text, std::uint16_t flags = 0);

  // Adds an attached picture (APIC) frame: mimeType such as "image/jpeg", pictureType (3 the
  // front cover), a description in the tag's text encoding and the picture's bytes. Returns the
  // frame's index, or -1 when the tag has a picture frame already or the picture is empty.
  int AddPicture(const QString &mimeType, std::uint8_t pictureType, const QString &description,
                 const QByteArray &picture);

  // Writes header, frames in order and padding; returns the number of bytes of the whole tag.
  // Raises TError when the device refuses a write or the tag is too large to describe.
  std::int64_t WriteTo(QIODevice &stream) const;

  // Adds a frame whose body is given whole (the update record's PRIV frame). Such frames follow
  // those of AddFrame, in the order added; Count and Frame list only the others, which are what
  // the log shows.
  void AddRawFrame(const QByteArray &id, const QByteArray &body);

  int Count() const { return static_cast<int>(frames_.size()); }
  const QString &Key(int index) const { return frames_.at(index).Key; }
  const TID3TagInfo &Frame(int index) const { return *frames_.at(index).Info; }
  int IndexOf(const QString &key) const;

  std::uint16_t Version() const { return version_; }
  std::uint16_t Padding() const { return padding_; }
  bool Terminate() const { return terminate_; }
  bool OmitBOM() const { return omitBOM_; }
  std::uint8_t Encoding() const { return encoding_; }

private:
  struct Entry {
    QString Key;
    std::unique_ptr<TID3TagInfo> Info;
  };

  std::uint16_t version_;
  std::uint16_t padding_;
  bool terminate_;
  bool omitBOM_;
  std::uint8_t encoding_;
  std::vector<Entry> frames_;
  std::vector<std::pair<QByteArray, QByteArray>> rawFrames_; // id, body
};
