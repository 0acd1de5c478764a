// The settings object: defaults, choosing the store, loading and saving every field.
#include "settings/settings.h"
#include "testfiles.h"

#include "messages/error.h"
#include "messages/str.h"
#include "settings/atomicfile.h"
#include "settings/lamepath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// Every persisted field, for comparing two settings objects field by field.
// clang-format off
#define QRW_PERSISTED_FIELDS(X)  \
  X(UseCueMacro) \
  X(UseCueID3Tag) \
  X(UseCueOptions) \
  X(SetHomeOnSingleDirDrag) \
  X(ShowMenu) \
  X(CheckCRC) \
  X(CRCType) \
  X(CheckTrackCRC) \
  X(CueDialect) \
  X(UpdateMode) \
  X(UseCoverArt) \
  X(CoverMaxSide) \
  X(CoverFileNames) \
  X(CopyCoverArt) \
  X(WriteMP3CueSheet) \
  X(HiddenTrackOne) \
  X(Shard) \
  X(ReplayGain) \
  X(ReplayGainTruePeak) \
  X(CRCCaption) \
  X(CompressType) \
  X(CBRPreset) \
  X(VBRLevel) \
  X(ABRBitRate) \
  X(Quality) \
  X(UseVBRLB) \
  X(VBRLB) \
  X(UseVBRUB) \
  X(VBRUB) \
  X(CLList) \
  X(LamePath) \
  X(CustomOptions) \
  X(OtherOption1) \
  X(OtherOption2) \
  X(UseOtherOption1) \
  X(UseOtherOption2) \
  X(LameStallTime) \
  X(TagVerMJ) \
  X(TagVerMNV23) \
  X(TagVerMNV24) \
  X(TagTextCodeV23) \
  X(TagTextCodeV24) \
  X(TagPadSize) \
  X(UseTagInfo) \
  X(TagTermNull) \
  X(TagNoEmptyTag) \
  X(OutputHomeDirSelection) \
  X(OutputHomeDirName) \
  X(OutputMP3DirSelection) \
  X(AddSuffixOnExistDir) \
  X(MP3DirNameReplace) \
  X(OutputMP3DirName) \
  X(OutputFileName) \
  X(AddSuffixOnExistFile) \
  X(CharMap) \
  X(LogCueSentence) \
  X(LogCueMacroDef) \
  X(LogCueID3TagDef) \
  X(LogCueOptionDef) \
  X(LogCmdLine) \
  X(LogID3Tag) \
  X(LogAutoExpand) \
  X(LogAutoSave) \
  X(LogDirName) \
  X(UseACC) \
  X(AccMatchAsText) \
  X(TagList) \
  X(DirNameReplaceInfo) \
  X(ACCInfo) \
  X(CSWidth) \
  X(CSHeight) \
  X(CSTop) \
  X(CSLeft)
// clang-format on

void ExpectSameFields(const TSettings &a, const TSettings &b) {
// Each listed field expands to its own EXPECT_EQ labelled with the field's name, so a failure
// names the field. LevelTable is not in the list and is compared on its own.
#define QRW_EXPECT_FIELD(name) EXPECT_EQ(a.name, b.name) << #name;
  QRW_PERSISTED_FIELDS(QRW_EXPECT_FIELD)
#undef QRW_EXPECT_FIELD
  EXPECT_EQ(a.LevelTable, b.LevelTable);
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
public:
  // Whether the variable was set, and its old value, are read before qputenv overwrites it. The
  // name is kept as a pointer, so it must outlive the object.
  TScopedEnv(const char *name, const QByteArray &value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  // Restores the old value, or unsets the variable if it was unset before, so one case's
  // environment does not reach the next.
  ~TScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

class settings_object : public testing::Test {
protected:
  // Each case gets a fresh temporary folder. The program path inside it need not exist; the INI
  // store is that path plus ".ini".
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString &name) const { return dir_.filePath(name); }
  QString ProgramPath() const { return Path(QStringLiteral("quarrow")); }
  QString IniPath() const { return Path(QStringLiteral("quarrow.ini")); }
  std::unique_ptr<TSettings> Make() const { return std::make_unique<TSettings>(ProgramPath()); }
  // A settings object loaded from INI text beside the program.
  std::unique_ptr<TSettings> LoadFrom(const QByteArray &text, TWindowGeometry *window = nullptr) {
    // The text is written before the object is made and loaded, so Load reads it as the stored
    // settings.
    WriteRaw(IniPath(), text);
    auto settings = Make();
    settings->Load(window);
    return settings;
  }

  QTemporaryDir dir_;
};

TEST_F(settings_object, FirstStartGivesEveryDefault) {
  auto s = Make();
  // With no stored [Status] section, Load leaves this geometry as it was passed in, which the
  // checks at the end confirm.
  TWindowGeometry window{800, 600, 10, 20};
  s->Load(&window);

  EXPECT_EQ(s->SettingsPath, IniPath());
  EXPECT_FALSE(s->UseRegistry);
  EXPECT_EQ(s->DialogPage, 0);
  EXPECT_EQ(s->LevelCount, 5);
  for (bool flag :
       {s->UseCueMacro,     s->UseCueID3Tag,   s->UseCueOptions,   s->SetHomeOnSingleDirDrag,
        s->ShowMenu,        s->CheckCRC,       s->UseVBRLB,        s->UseVBRUB,
        s->UseOtherOption2, s->TagTermNull,    s->TagNoEmptyTag,   s->MP3DirNameReplace,
        s->LogCueSentence,  s->LogCueMacroDef, s->LogCueID3TagDef, s->LogCueOptionDef,
        s->LogCmdLine,      s->LogID3Tag,      s->LogAutoExpand,   s->LogAutoSave,
        s->UseACC,          s->AccMatchAsText})
    EXPECT_FALSE(flag);
  for (bool flag : {s->UseOtherOption1, s->UseTagInfo, s->AddSuffixOnExistDir,
                    s->AddSuffixOnExistFile, s->CheckTrackCRC})
    EXPECT_TRUE(flag);
  EXPECT_EQ(s->CRCType, 0);
  EXPECT_EQ(s->CRCCaption, QStringLiteral("Copy CRC;コピーCRC"));
  EXPECT_EQ(s->CompressType, 2);
  EXPECT_EQ(s->CBRPreset, 8);
  EXPECT_EQ(s->VBRLevel, 1);
  EXPECT_EQ(s->ABRBitRate, 128);
  EXPECT_EQ(s->Quality, 3);
  EXPECT_EQ(s->VBRLB, 0);
  EXPECT_EQ(s->VBRUB, 320);
  // CLList splits on ';' into five slots: "!16973837!", "", "!50528259!", "", "!33751136!". Each
  // empty slot becomes -1 in LevelTable, giving the five codes checked below.
  EXPECT_EQ(s->CLList, QStringLiteral("!16973837!;;!50528259!;;!33751136!"));
  EXPECT_EQ(s->LamePath, FindLamePath());
  EXPECT_EQ(s->CustomOptions, QString());
  EXPECT_EQ(s->OtherOption1, QStringLiteral("-S --noreplaygain"));
  EXPECT_EQ(s->OtherOption2, QString());
  EXPECT_EQ(s->TagVerMJ, 3);
  EXPECT_EQ(s->TagVerMNV23, 0);
  EXPECT_EQ(s->TagVerMNV24, 0);
  EXPECT_EQ(s->TagTextCodeV23, 1);
  EXPECT_EQ(s->TagTextCodeV24, 1);
  EXPECT_EQ(s->TagPadSize, 256);
  // Cover art on, ReplayGain off: a default run's tags only gain a picture when one is found.
  EXPECT_TRUE(s->UseCoverArt);
  EXPECT_EQ(s->CoverMaxSide, 1000);
  EXPECT_EQ(s->CoverFileNames, QStringLiteral("cover;folder;front;album;jacket;%AudioFile%"));
  EXPECT_FALSE(s->CopyCoverArt);
  EXPECT_FALSE(s->WriteMP3CueSheet);
  EXPECT_EQ(s->HiddenTrackOne, 0);
  EXPECT_EQ(s->ReplayGain, 0);
  EXPECT_FALSE(s->ReplayGainTruePeak);
  EXPECT_EQ(s->OutputHomeDirSelection, 0);
  EXPECT_EQ(s->OutputHomeDirName, QString());
  EXPECT_EQ(s->OutputMP3DirSelection, 0);
  EXPECT_EQ(s->OutputMP3DirName, QStringLiteral("%APerformer%%ADate,\" - \"%%ATitle,\" - \"%"));
  EXPECT_EQ(s->OutputFileName, QStringLiteral("%TrackNo,,,02% %Title%"));
  EXPECT_EQ(s->CharMap, QStringLiteral("￥／：＊？”＜＞｜"));
  EXPECT_EQ(s->LogDirName, QString());
  EXPECT_EQ(s->TagList,
            (QStringList{"!TALB!;!%ATitle%!", "!TPE2!;!%APerformer%!", "!TIT2!;!%Title%!",
                         "!TPE1!;!%Performer%!", "!@TRCK!;!%TrackNO%/%Tracks%!",
                         "!@TYER!;!%YearRel;Date%!", "!@TRDA!;!%Year%!", "!TCON!;!%Genre%!",
                         "!TCOM!;!%Composer%!", "!TPE3!;!%Conductor%!", "!TEXT!;!%Lyricist%!",
                         "!TSRC!;!%ISRC%!", "!@TPOS!;!%DiscNumber%!", "!TXXX.DISCID!;!%DiscID%!",
                         "!COMM.eng!;!%Comment%!"}));
  EXPECT_EQ(s->DirNameReplaceInfo, QStringList{QStringLiteral("^[EAC]=[MP3]")});
  EXPECT_TRUE(s->ACCInfo.isEmpty());
  for (int v : {s->CSWidth, s->CSHeight, s->CSTop, s->CSLeft})
    EXPECT_EQ(v, -1);
  QList<LevelCode> codes;
  for (const TLevelEntry &entry : s->LevelTable)
    codes << entry.Value;
  EXPECT_EQ(codes, (QList<LevelCode>{16973837, -1, 50528259, -1, 33751136}));
  EXPECT_EQ(window.Width, 800);
  EXPECT_EQ(window.Height, 600);
  EXPECT_EQ(window.Top, 10);
  EXPECT_EQ(window.Left, 20);
  // Loading a store that does not exist reads defaults without creating the file.
  EXPECT_FALSE(QFileInfo::exists(IniPath())) << "loading wrote the store";

  // The constructor alone holds the same defaults, so a failed load leaves no field unset.
  auto fresh = Make();
  // LamePath and LevelTable are copied over first, because Load derives them: LamePath from a
  // search of PATH and LevelTable from CLList, as later cases show. The comparison then covers
  // only what the constructor itself sets.
  fresh->LamePath = s->LamePath;
  fresh->LevelTable = s->LevelTable;
  ExpectSameFields(*fresh, *s);
}

// Every field away from its default, with the texts that a store finds hard to keep.
void SetUnusualValues(TSettings &s) {
  // Every flag is set to the opposite of its default, and the texts below carry spaces at either
  // end, quotes, '=', a leading ';', backslashes and non-ASCII characters.
  s.UseCueMacro = s.UseCueID3Tag = s.UseCueOptions = s.SetHomeOnSingleDirDrag = true;
  s.ShowMenu = s.CheckCRC = s.UseVBRLB = s.UseVBRUB = s.UseOtherOption2 = true;
  s.TagTermNull = s.TagNoEmptyTag = s.MP3DirNameReplace = true;
  s.LogCueSentence = s.LogCueMacroDef = s.LogCueID3TagDef = s.LogCueOptionDef = true;
  s.LogCmdLine = s.LogID3Tag = s.LogAutoExpand = s.LogAutoSave = s.UseACC = true;
  s.AccMatchAsText = true;
  s.UseOtherOption1 = s.UseTagInfo = s.AddSuffixOnExistDir = s.AddSuffixOnExistFile = false;
  s.CheckTrackCRC = false;
  s.CRCType = 2;
  s.CRCCaption = QStringLiteral(" コピーCRC ;Copy CRC");
  s.CompressType = 3;
  s.CBRPreset = 13;
  s.VBRLevel = 0;
  s.ABRBitRate = 8;
  s.Quality = 9;
  s.VBRLB = 64;
  s.VBRUB = 256;
  // The '$' slot carries option text rather than a code. Once parsed it becomes entry 0 with text
  // --preset "x" and value 0, as checked after loading. The three trailing ';' leave empty slots.
  s.CLList = QStringLiteral("!$--preset \"x\"!;!16973837!;;;");
  s.LamePath = QStringLiteral("/opt/lame dir/lame");
  s.CustomOptions = QStringLiteral("\"--preset\" ");
  s.OtherOption1 = QStringLiteral("");
  s.OtherOption2 = QStringLiteral("--tt \"a=b\"\t");
  s.LameStallTime = 0;
  s.TagVerMJ = 4;
  // 255 is the top of the byte range that tag versions are cut to on loading.
  s.TagVerMNV23 = 255;
  s.TagVerMNV24 = 7;
  s.TagTextCodeV23 = 2;
  s.TagTextCodeV24 = 3;
  s.TagPadSize = 4096;
  s.UseCoverArt = false;
  s.CoverMaxSide = 0;
  s.CoverFileNames = QStringLiteral(" ジャケット;*front*; ");
  s.CopyCoverArt = s.ReplayGainTruePeak = s.WriteMP3CueSheet = true;
  s.ReplayGain = 2;
  s.HiddenTrackOne = 2;
  s.OutputHomeDirSelection = 2;
  s.OutputHomeDirName = QStringLiteral("/home/ユーザ/音楽");
  s.OutputMP3DirSelection = 1;
  s.OutputMP3DirName = QStringLiteral("%APerformer%\\%ATitle%");
  s.OutputFileName = QStringLiteral("[%TrackNo,,,02%] %Title%");
  s.CharMap = QStringLiteral("ａ!ｃ＿－＿＿！｜");
  s.LogDirName = QStringLiteral("; logs");
  s.TagList = {QStringLiteral("!@TRCK!;!%TrackNO%!"), QStringLiteral("!TIT2!;!%Title%!!!"),
               QStringLiteral(""), QStringLiteral("!COMM.eng!;!a=b;c!")};
  s.DirNameReplaceInfo = {QStringLiteral("^[EAC]=[MP3]"), QStringLiteral("[CD]=(CD)"),
                          QStringLiteral("^^x^^=y=z"), QStringLiteral(" pad =  "),
                          QStringLiteral(";semi=\"q\"")};
  s.ACCInfo = {QStringLiteral("rule one"), QStringLiteral("\"rule two\"")};
  s.CSWidth = 640;
  s.CSHeight = 480;
  s.CSTop = -20;
  s.CSLeft = 0;
}

TEST_F(settings_object, SaveThenLoadKeepsEveryField) {
  auto saved = Make();
  saved->Load();
  SetUnusualValues(*saved);
  // LevelTable is compared field by field, but the loaded object derives it from the stored
  // CLList. So the saved object's table is rebuilt from the new CLList first.
  ParseLevelList(saved->LevelCount, saved->CLList, saved->LevelTable);
  const TWindowGeometry window{1024, 700, -5, 33};
  saved->Save(&window);

  auto loaded = Make();
  TWindowGeometry back{1, 2, 3, 4};
  loaded->Load(&back);
  ExpectSameFields(*saved, *loaded);
  EXPECT_EQ(loaded->LevelTable[0], (TLevelEntry{QStringLiteral("--preset \"x\""), 0}));
  EXPECT_EQ(back.Width, 1024);
  EXPECT_EQ(back.Height, 700);
  EXPECT_EQ(back.Top, -5);
  EXPECT_EQ(back.Left, 33);
  // The height is stored under the key spelled "Heigth"; a key spelled "Height" is not read back.
  EXPECT_TRUE(ReadAll(IniPath()).contains("Heigth=700"));
}

// Lists cleared before saving are not written as sections. Loading then finds them absent and
// takes the defaults: 15 tag entries, one rename rule and an empty ACCInfo. An empty TagList or
// DirNameReplaceInfo therefore cannot be kept.
TEST_F(settings_object, EmptyListsComeBackAsTheirDefaults) {
  auto s = Make();
  s->Load();
  s->TagList.clear();
  s->DirNameReplaceInfo.clear();
  s->ACCInfo.clear();
  s->Save();
  const QByteArray text = ReadAll(IniPath());
  EXPECT_FALSE(text.contains("[TagList]"));
  EXPECT_FALSE(text.contains("[DirNameReplaceInfo]"));
  EXPECT_FALSE(text.contains("[ACCInfo]"));

  auto loaded = Make();
  loaded->Load();
  EXPECT_EQ(loaded->TagList, TSettings::DefaultTagList());
  EXPECT_EQ(loaded->TagList.size(), 15);
  EXPECT_EQ(loaded->DirNameReplaceInfo, QStringList{QStringLiteral("^[EAC]=[MP3]")});
  EXPECT_TRUE(loaded->ACCInfo.isEmpty());
}

// Name labels the case in SCOPED_TRACE. Ini is written beside the program before loading, and
// Check receives the loaded settings and the window geometry as Load left it.
struct TStoreCase {
  const char *Name;
  const char *Ini;
  std::function<void(const TSettings &, const TWindowGeometry &)> Check;
};

TEST_F(settings_object, StoredEdgeCases) {
  const QString charMap = QStringLiteral("￥／：＊？”＜＞｜");
  const TStoreCase cases[] = {
      {"empty list sections count as absent", "[TagList]\n[DirNameReplaceInfo]\n[ACCInfo]\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.TagList, TSettings::DefaultTagList());
         EXPECT_EQ(s.DirNameReplaceInfo, TSettings::DefaultDirNameReplaceInfo());
         EXPECT_TRUE(s.ACCInfo.isEmpty());
       }},
      {"an Item gap", "[TagList]\nItem0=!TALB!;!x!\nItem2=!TIT2!;!y!\n[ACCInfo]\nItem1=b\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.TagList, (QStringList{QStringLiteral("!TALB!;!x!"), QString()}));
         EXPECT_EQ(s.ACCInfo, QStringList{QString()});
       }},
      {"rename rules in section order", "[dirnamereplaceinfo]\nb=2\n^[EAC]=\na=1\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.DirNameReplaceInfo, (QStringList{"b=2", "^[EAC]=", "a=1"}));
       }},
      {"CharMap empty", "[Output]\nCharMap=!!\n",
       [&](const TSettings &s, const TWindowGeometry &) { EXPECT_EQ(s.CharMap, charMap); }},
      {"CharMap of eight", "[Output]\nCharMap=!￥／：＊？”＜＞!\n",
       [&](const TSettings &s, const TWindowGeometry &) { EXPECT_EQ(s.CharMap, charMap); }},
      {"CharMap with ?", "[Output]\nCharMap=!￥／：＊?”＜＞｜!\n",
       [&](const TSettings &s, const TWindowGeometry &) { EXPECT_EQ(s.CharMap, charMap); }},
      {"CharMap with a backslash", "[Output]\nCharMap=\\／：＊？”＜＞｜\n",
       [&](const TSettings &s, const TWindowGeometry &) { EXPECT_EQ(s.CharMap, charMap); }},
      {"CharMap unquoted and valid", "[Output]\nCharMap=ａｂｃｄｅｆｇｈｉ\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.CharMap, QStringLiteral("ａｂｃｄｅｆｇｈｉ"));
       }},
      {"TagVerMJ 260 keeps its low byte", "[Tag]\nTagVerMJ=260\nTagVerMNV23=-1\nTagVerMNV24=511\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.TagVerMJ, 4);
         EXPECT_EQ(s.TagVerMNV23, 255);
         EXPECT_EQ(s.TagVerMNV24, 255);
       }},
      {"Height is not the stored key", "[Status]\nWidth=900\nHeight=1\nTop=7\nLeft=8\n",
       [](const TSettings &, const TWindowGeometry &w) {
         EXPECT_EQ(w.Width, 900);
         EXPECT_EQ(w.Height, 600);
         EXPECT_EQ(w.Top, 7);
         EXPECT_EQ(w.Left, 8);
       }},
      {"non-numbers take defaults; ranges are not checked",
       "[Lame]\nQuality=high\nCBRPreset=99\nVBRUB=\nUseVBRLB=yes\n[Tag]\nUseTagInfo=0\n"
       "TagPadSize=-7\n[Status]\nCSWidth=wide\nCSTop=12\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.Quality, 3);
         EXPECT_EQ(s.CBRPreset, 99);
         EXPECT_EQ(s.VBRUB, 320);
         EXPECT_FALSE(s.UseVBRLB);
         EXPECT_FALSE(s.UseTagInfo);
         EXPECT_EQ(s.TagPadSize, -7);
         EXPECT_EQ(s.CSWidth, -1);
         EXPECT_EQ(s.CSTop, 12);
       }},
      {"levels of a stored CLList",
       "[Lame]\nCLList=!17432589!;!$--preset extreme!;!$!;!abc!;!33751136!;!16973837!\n",
       [](const TSettings &s, const TWindowGeometry &) {
         const TLevelTable expected = {{QString(), -1},
                                       {QStringLiteral("--preset extreme"), 0},
                                       {QString(), -1},
                                       {QString(), -1},
                                       {QStringLiteral("--abr 96 -q 3"), 33751136}};
         EXPECT_EQ(s.LevelTable, expected);
       }},
      {"names without regard to case", "[system]\nSHOWMENU=1\n[LAME]\nquality=0\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_TRUE(s.ShowMenu);
         EXPECT_EQ(s.Quality, 0);
       }},
      {"corrupt bytes", "\x01\xFF\xFE[\x80\x81]\n=\n==\n[Lame\x00]\nQuality=\xC3\x28\n",
       [](const TSettings &s, const TWindowGeometry &) {
         EXPECT_EQ(s.Quality, 3);
         EXPECT_EQ(s.TagList.size(), 15);
       }},
  };
  for (const TStoreCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from 800 by 600, so the window check of the Height case can tell a stored
    // value from this starting one.
    TWindowGeometry window{800, 600, 0, 0};
    const auto settings = LoadFrom(QByteArray(c.Ini), &window);
    c.Check(*settings, window);
  }
}

TEST_F(settings_object, SavingAgainKeepsTheSectionOrder) {
  auto s = Make();
  s->Load();
  const TWindowGeometry window{1, 2, 3, 4};
  s->Save(&window);
  const QByteArray first = ReadAll(IniPath());
  s->Save(&window);
  // A second save of the same settings writes byte-identical text.
  EXPECT_EQ(ReadAll(IniPath()), first);
  QList<qsizetype> positions;
  for (const char *name : {"[System]", "[Lame]", "[Tag]", "[Output]", "[Log]", "[CCoordinator]",
                           "[TagList]", "[DirNameReplaceInfo]", "[Status]"})
    positions << first.indexOf(name);
  // indexOf gives -1 for a missing section, which would break the ascending order. So the check
  // also shows that every listed section is written, with [System] at the very start.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()) && positions.front() == 0)
      << first.constData();
}

// The two keys of the cue reader are system keys after CRCCaption: the forced code page, empty
// (detect) by default, and the dialect, 1 (wide) by default.
TEST_F(settings_object, CueKeysAreSystemKeys) {
  auto s = Make();
  s->Load();
  EXPECT_EQ(s->CueCodePage, QString());
  EXPECT_EQ(s->CueDialect, 1);
  s->CueCodePage = QStringLiteral("windows-1251");
  s->CueDialect = 0;
  s->Save();
  const QByteArray text = ReadAll(IniPath());
  // Each search is wrapped in line feeds so that only a whole line matches.
  const qsizetype codePage = text.indexOf("\nCueCodePage=windows-1251\n");
  const qsizetype dialect = text.indexOf("\nCueDialect=0\n");
  EXPECT_GT(codePage, text.indexOf("CRCCaption="));
  EXPECT_GT(dialect, codePage);
  EXPECT_LT(dialect, text.indexOf("[Lame]"));
  auto loaded = Make();
  loaded->Load();
  EXPECT_EQ(loaded->CueCodePage, QStringLiteral("windows-1251"));
  EXPECT_EQ(loaded->CueDialect, 0);
}

// How many tracks are encoded at once is a system key, 0 (chosen by the machine) by default;
// every value comes back as it was saved.
TEST_F(settings_object, ParallelTracksIsASystemKey) {
  auto s = Make();
  s->Load();
  EXPECT_EQ(s->ParallelTracks, 0);
  for (int value : {3, 1, 0}) {
    s->ParallelTracks = value;
    s->Save();
    const QByteArray text = ReadAll(IniPath());
    // [System] is written first, so the text before [Lame] is that section alone.
    const QByteArray section = text.mid(0, text.indexOf("[Lame]"));
    EXPECT_TRUE(section.contains("\nParallelTracks=" + QByteArray::number(value) + "\n")) << value;
    auto loaded = Make();
    loaded->Load();
    EXPECT_EQ(loaded->ParallelTracks, value);
  }
}

// How long an encoder may stall is a key of [Lame] after the other options' switches, 300
// seconds by default; 0 (never) comes back as it was saved.
TEST_F(settings_object, LameStallTimeIsALameKey) {
  auto s = Make();
  s->Load();
  EXPECT_EQ(s->LameStallTime, 300);
  for (int value : {1, 0}) {
    s->LameStallTime = value;
    s->Save();
    const QByteArray text = ReadAll(IniPath());
    // The key must fall after UseOtherOption2 and before [Tag], placing it inside [Lame].
    const qsizetype key = text.indexOf("\nLameStallTime=" + QByteArray::number(value) + "\n");
    EXPECT_GT(key, text.indexOf("UseOtherOption2=")) << value;
    EXPECT_LT(key, text.indexOf("[Tag]")) << value;
    auto loaded = Make();
    loaded->Load();
    EXPECT_EQ(loaded->LameStallTime, value);
  }
}

// Update mode is a system key after the cue dialect, off by default.
TEST_F(settings_object, UpdateModeIsASystemKeyOffByDefault) {
  auto s = Make();
  s->Load();
  EXPECT_FALSE(s->UpdateMode);
  s->UpdateMode = true;
  s->Save();
  const QByteArray text = ReadAll(IniPath());
  // The key must fall between CueDialect and [Lame], placing it among the system keys.
  const qsizetype key = text.indexOf("\nUpdateMode=1\n");
  EXPECT_GT(key, text.indexOf("CueDialect="));
  EXPECT_LT(key, text.indexOf("[Lame]"));
  auto loaded = Make();
  loaded->Load();
  EXPECT_TRUE(loaded->UpdateMode);
}

TEST_F(settings_object, LoadAndSaveTakeTheExclusiveSide) {
  using namespace std::chrono_literals;
  auto s = Make();
  {
    // The close handler's pattern: the shared side held around the save.
    TSettingsReadGuard closing(s->Lock());
    // A save made while this same thread holds the shared side must finish; the case would hang
    // otherwise.
    s->Save();
  }
  // "reading" tells the main thread that the reader holds the shared side before the save starts.
  // "done" keeps it held until the timeout has been checked.
  std::promise<void> reading, done;
  std::thread reader([&] {
    TSettingsReadGuard guard(s->Lock());
    reading.set_value();
    done.get_future().wait();
  });
  reading.get_future().wait();
  auto save = std::async(std::launch::async, [&] { s->Save(); });
  // While another thread holds the shared side, Save must not finish; after 100 ms it is still
  // waiting.
  EXPECT_EQ(save.wait_for(100ms), std::future_status::timeout) << "saved while a thread reads";
  done.set_value();
  reader.join();
  // Once the reader lets go, the save and then a load each finish within ten seconds.
  EXPECT_EQ(save.wait_for(10s), std::future_status::ready);
  save.get();
  auto load = std::async(std::launch::async, [&] { s->Load(); });
  EXPECT_EQ(load.wait_for(10s), std::future_status::ready);
  load.get();
}

TEST_F(settings_object, SaveKeepsWhatIsNotOurs) {
  // The file holds a comment, a section the program does not use, an extra key in [Lame] and a
  // stored window geometry. All of these must survive a save.
  WriteRaw(IniPath(), "; hand-made\n[Mine]\nKey=kept\n[Lame]\nQuality=5\nExtra=also kept\n"
                      "[Status]\nWidth=11\nHeigth=12\nTop=13\nLeft=14\n");
  auto s = Make();
  s->Load();
  s->Quality = 6;
  // With no geometry passed, Save leaves the stored Width, Heigth, Top and Left as they were.
  s->Save(); // no window: the stored geometry stays
  const QByteArray text = ReadAll(IniPath());
  EXPECT_TRUE(text.startsWith("; hand-made\n")) << text.constData();
  EXPECT_TRUE(text.contains("[Mine]\nKey=kept\n"));
  EXPECT_TRUE(text.contains("Quality=6\nExtra=also kept\n"));
  EXPECT_TRUE(text.contains("Width=11\nHeigth=12\nTop=13\nLeft=14\n"));
}

ssize_t WriteSomeThenFail(int fd, const void *buffer, size_t count) {
  // The counter is thread_local and persists across calls. Odd calls write at most 16 bytes, and
  // even calls fail with ENOSPC, so a save writes part of its text and then meets a full disk.
  static thread_local int calls = 0;
  if (++calls % 2 == 1)
    return ::write(fd, buffer, count < 16 ? count : 16);
  errno = ENOSPC;
  return -1;
}

TEST_F(settings_object, SaveFailingPartWayLeavesThePreviousFileIntact) {
  auto s = Make();
  s->Load();
  s->Save();
  const QByteArray before = ReadAll(IniPath());
  ASSERT_FALSE(before.isEmpty());

  s->Quality = 0;
  s->TagList << QStringLiteral("!TIT3!;!x!");
  // Routes the atomic file writes through the failing function until it is reset with nullptr.
  SetAtomicWriteFunction(&WriteSomeThenFail);
  try {
    s->Save();
    ADD_FAILURE() << "a failed save was reported as success";
  } catch (const TError &error) {
    // Only the part of the message before its first '(' is compared.
    EXPECT_TRUE(error.Message.startsWith(str::_err_ss_SettingsFileWrite.section(u'(', 0, 0)))
        << error.Message.toStdString();
  }
  SetAtomicWriteFunction(nullptr);
  EXPECT_EQ(ReadAll(IniPath()), before);
  // The earlier file is byte-identical, and the folder holds no other file, hidden or not, left
  // behind by the failed save.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("quarrow.ini")});
  // The lock was given back: the next save goes through.
  s->Save();
  EXPECT_NE(ReadAll(IniPath()), before);
}

TEST_F(settings_object, UnreadableStoreIsReportedAndNeverOverwritten) {
  // A folder where the INI file should be makes the store impossible to read or write.
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("quarrow.ini/inside")));
  auto s = Make();
  // Load throws, but the fields keep their constructor defaults.
  EXPECT_THROW(s->Load(), TError);
  EXPECT_EQ(s->Quality, 3);
  EXPECT_EQ(s->TagList.size(), 15);
  EXPECT_THROW(s->Save(), TError);
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("quarrow.ini/inside"))).isDir());
  // TryBeginWrite succeeding shows that both failures released the exclusive side. EndWrite then
  // releases it again.
  EXPECT_TRUE(s->Lock().TryBeginWrite()) << "the lock was not given back";
  s->EndWrite();
}

TEST_F(settings_object, StoreBesideTheProgram) {
  auto s = Make();
  s->SettingsPath = QStringLiteral("elsewhere");
  // Choosing the store beside the program replaces whatever SettingsPath held before.
  s->SelectStore(u'C');
  EXPECT_EQ(s->SettingsPath, IniPath());
  EXPECT_FALSE(s->UseRegistry);
}

TEST_F(settings_object, PerUserStoreIsMadeAndUsed) {
  // Points the per-user configuration folder into the temporary folder, so the store is made
  // there.
  TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("config"))));
  auto s = Make();
  QStringList shown;
  s->ShowError = [&](const QString &message) { shown << message; };
  // Selecting the per-user store makes its folder at once and shows no error when that succeeds.
  s->SelectStore(u'U');
  const QString expected = Path(QStringLiteral("config/Kelmora/quarrow/quarrow.ini"));
  EXPECT_EQ(s->SettingsPath, expected);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("config/Kelmora/quarrow"))).isDir());
  s->Load();
  s->Quality = 1;
  s->Save();
  EXPECT_TRUE(QFileInfo::exists(expected));
  // Once the per-user store is chosen, saving writes only there and creates nothing beside the
  // program.
  EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

// Without a store named on the command line, a program in the installed layout (a prefix's
// bin/ beside its lib/quarrow/, as the package puts it) keeps the user's settings in the per-user
// store, even where it could write its own folder (run as root); one in a build tree or a
// folder of its own keeps them beside itself.
TEST_F(settings_object, DefaultStoreOfAnInstalledProgramIsThePerUsers) {
  TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("config"))));
  const QString perUser = Path(QStringLiteral("config/Kelmora/quarrow/quarrow.ini"));
  // program is the path given to TSettings. made is a folder created beside it to give the layout.
  // perUserStore tells which store the default must be.
  struct Case {
    const char *program;
    const char *made; // a folder made beside it
    bool perUserStore;
  } const cases[] = {
      {"root/usr/bin/quarrow", "root/usr/lib/quarrow/Plugin", true},
      {"local/bin/quarrow", "local/lib/quarrow", true},
      {"build/bin/quarrow", "build/lib", false},
      {"mine/quarrow", "mine/Plugin", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    const QString program = Path(QString::fromUtf8(c.program));
    // Only the program's folder is made; the program file itself need not exist.
    QDir().mkpath(QFileInfo(program).path());
    QDir().mkpath(Path(QString::fromUtf8(c.made)));
    TSettings s(program);
    s.SelectDefaultStore();
    const QString beside = program + QStringLiteral(".ini");
    EXPECT_EQ(s.SettingsPath, c.perUserStore ? perUser : beside);
    s.Load();
    s.Save();
    EXPECT_EQ(QFileInfo::exists(beside), !c.perUserStore);
    // Removing the per-user file keeps one case's save from being seen by the next.
    QFile::remove(perUser);
  }
}

TEST_F(settings_object, PerUserDirectoryThatCannotBeMadeKeepsTheStoreBesideTheProgram) {
  // The first home is a plain file, so nothing can be made under it. In the second home, the first
  // folder level under it is a plain file.
  WriteRaw(Path(QStringLiteral("config")), "a file where the folder should be");
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("config2")));
  WriteRaw(Path(QStringLiteral("config2/Kelmora")), "a file where the folder should be");
  for (const char *home : {"config", "config2"}) {
    SCOPED_TRACE(home);
    TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(Path(QString::fromUtf8(home))));
    auto s = Make();
    QStringList shown;
    s->ShowError = [&](const QString &message) { shown << message; };
    s->SelectStore(u'U');
    // The failure is shown once through ShowError, and the store falls back to the path beside the
    // program.
    EXPECT_EQ(shown,
              QStringList{QStringLiteral("ユーザの環境設定保存ディレクトリを作成できない。")});
    EXPECT_EQ(s->SettingsPath, IniPath());
    s->Load();
    s->Save();
    EXPECT_TRUE(QFileInfo::exists(IniPath()));
    // Removed so that the next home's check starts with no file beside the program.
    QFile::remove(IniPath());
  }
}

TEST_F(settings_object, RegistryStoreKeepsEveryFieldAndLeavesTheIniFileAlone) {
  // Redirects user-scope native settings into the temporary folder, so this store is written as a
  // .conf file there rather than anywhere in the user's own settings.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path(QStringLiteral("reg")));
  auto saved = Make();
  saved->SelectStore(u'R');
  EXPECT_TRUE(saved->UseRegistry);
  EXPECT_EQ(saved->SettingsPath, QStringLiteral("Software\\Kelmora\\quarrow"));
  saved->Load();
  SetUnusualValues(*saved);
  // Rename rules with a slash, a backslash, and a left side named Size are added on top of the
  // unusual values.
  saved->DirNameReplaceInfo << QStringLiteral("a/b\\c=d") << QStringLiteral("Size=1");
  ParseLevelList(saved->LevelCount, saved->CLList, saved->LevelTable);
  const TWindowGeometry window{1, 2, 3, 4};
  saved->Save(&window);
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("reg/Kelmora/quarrow.conf"))));

  auto loaded = Make();
  loaded->SelectStore(u'R');
  TWindowGeometry back;
  loaded->Load(&back);
  ExpectSameFields(*saved, *loaded);
  EXPECT_EQ(back.Height, 2);
  // Saving to this store leaves no INI file beside the program.
  EXPECT_FALSE(QFileInfo::exists(IniPath()));

  // A store saved with empty lists gives the defaults again, as the INI file does.
  loaded->TagList.clear();
  loaded->DirNameReplaceInfo.clear();
  loaded->Save();
  auto again = Make();
  again->SelectStore(u'R');
  again->Load();
  EXPECT_EQ(again->TagList, TSettings::DefaultTagList());
  EXPECT_EQ(again->DirNameReplaceInfo, TSettings::DefaultDirNameReplaceInfo());
}

TEST_F(settings_object, RegistryStoreThatCannotBeWrittenIsReported) {
  // A plain file takes the place of the store's folder, so the save cannot create it.
  WriteRaw(Path(QStringLiteral("Kelmora")), "a file where the folder should be");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
  auto s = Make();
  s->SelectStore(u'R');
  s->Load();
  EXPECT_THROW(s->Save(), TError);
  // The save throws and leaves that file's contents unchanged.
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Kelmora"))), "a file where the folder should be");
}

TEST_F(settings_object, LamePathDefaultsToTheFirstLameOnThePath) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("bin1")));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("bin2")));
  const QString lame = Path(QStringLiteral("bin2/lame"));
  WriteRaw(lame, "#!/bin/sh\n");
  ASSERT_TRUE(QFile::setPermissions(lame, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  // bin1 comes first in PATH, but its "lame" is not executable, so the search passes it and takes
  // bin2's.
  WriteRaw(Path(QStringLiteral("bin1/lame")), "not executable");
  {
    TScopedEnv path("PATH", QFile::encodeName(Path(QStringLiteral("bin1")) + u':' +
                                              Path(QStringLiteral("bin2"))));
    auto s = Make();
    s->Load();
    EXPECT_EQ(s->LamePath, lame);
    // A LamePath stored in the file is used as it stands, in place of the search result.
    const auto stored = LoadFrom("[Lame]\nLamePath=/usr/local/bin/mylame\n");
    EXPECT_EQ(stored->LamePath, QStringLiteral("/usr/local/bin/mylame"));
  }
  TScopedEnv path("PATH", QFile::encodeName(Path(QStringLiteral("bin1"))));
  // The INI written just above is removed, so the next load has no stored path. With only bin1 on
  // PATH, LamePath is then empty.
  QFile::remove(IniPath());
  auto none = Make();
  none->Load();
  EXPECT_EQ(none->LamePath, QString());
}

} // namespace
