// The installed game: `cmake --install` into a temporary prefix and the Debian package from
// `cpack -G DEB`, each run from another folder the way a player starts it; the desktop files
// through Debian's validators.
#include "gfx/ImageCodecs.h"
#include "gfx/ImageData.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These three strings come from macros the build defines: the build tree that is installed and
// packed, the source tree that holds the screenshots, and the base name shared by the desktop
// entry, the metainfo and the icons.
const std::string kBuild = GLIMMORA_BINARY_DIR;
const std::string kSource = GLIMMORA_SOURCE_DIR;
const std::string kId = GLIMMORA_DESKTOP_ID;

// Wraps the text in single quotes, inside which a POSIX shell leaves every character alone. An
// embedded quote closes the string, adds an escaped quote and opens it again, so it's becomes
// 'it'\''s'. Any path put into a command has to pass through here, or a space would split it into
// two arguments.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a shell command in `folder`, headless, with what it prints on standard error too.
ToolRun RunIn(const std::string& command, const fs::path& folder) {
    // The command is pasted in as it stands. If the change of folder fails, && keeps it from
    // running somewhere else. The two SDL variables hold for the one command that follows them,
    // and 2>&1 redirects the last command, so a caller should pass a single command and not a
    // chain.
    return RunShell("cd " + Quote(folder.string()) +
                      " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + command + " 2>&1");
}

// Copies the whole file through the stream buffers, in binary mode so that no byte is changed. A
// file that can't be opened gives an empty text, which makes the caller's searches fail instead of
// throwing here.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of `key` in a desktop entry's main group.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    // The key has to follow a line break or the start of the text, so Exec does not match inside
    // TryExec=. It goes into the pattern unescaped and must hold no regex characters. The first
    // match in the whole text wins, which makes this the main group's value when that group comes
    // first. A missing key and a key without a value look the same to the caller.
    std::smatch match;
    std::regex line("(^|\\n)" + key + "=([^\\n]*)");
    return std::regex_search(entry, match, line) ? match[2].str() : "";
}

// A fresh folder under the system's temporary folder, removed with the object.
class Scratch {
public:
    Scratch() {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer of our own and not
        // a literal. It also creates the folder under a name not yet in use, which keeps two runs
        // at the same time apart.
        std::string pattern = (fs::temp_directory_path() / "glimmora_install_XXXXXX").string();
        path_ = fs::path(::mkdtemp(pattern.data()));
    }
    ~Scratch() {
        // With an error code remove_all reports a failure there instead of throwing, as a
        // destructor should not throw. A folder that can't be removed is simply left behind.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Plays a few hundred ticks past the splash screens and takes a screenshot, started from `folder`;
// the screenshot's relative path is the launch folder's.
void ExpectDriverRunFrom(const fs::path& program, const fs::path& folder) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the game starts and reads the file. The click at 512, 384 is the centre of the 1024 by 768
    // picture expected below, and the last step's number, 150, lies under the 200 ticks of the
    // run.
    std::ofstream(folder / "steps.txt") << "10 press left 512 384\n11 release left 512 384\n"
                                           "150 screenshot shot.png\n";
    ToolRun run = RunIn(Quote(program.string()) + " -driver=steps.txt -ticks=200", folder);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A quiet screen skips its draws, so only the ticks and the exit code are fixed.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("driver: ticks=200 draws=[0-9]+ exit=0")))
        << run.output;
    // Reading the picture back from `folder` is what proves where the game wrote it. The assertion
    // after it guards the two dereferences; being in a helper, it leaves only this function and
    // not the test that called it.
    std::unique_ptr<zintra::ImageData> shot = zintra::ReadPng((folder / "shot.png").string());
    ASSERT_NE(shot, nullptr) << "the screenshot lands in the folder the game was started in";
    EXPECT_EQ(shot->width, 1024);
    EXPECT_EQ(shot->height, 768);
}

// One installation into a temporary prefix for the tests of a run.
class Install : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the slow installation runs
    // a single time. The scratch folder must exist first, since the prefix lies in it and the
    // command is started from it. The result is only stored here; SetUp judges it for each test.
    static void SetUpTestSuite() {
        scratch_ = new Scratch();
        prefix_ = scratch_->Path() / "prefix";
        installRun_ = RunIn("cmake --install " + Quote(kBuild) + " --prefix " + Quote(prefix_.string()),
                            scratch_->Path());
    }
    // The folder is held by pointer so that it can be removed here, when the suite ends, and not
    // at some point during static destruction.
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to look at
    // a half-installed prefix.
    void SetUp() override { ASSERT_EQ(installRun_.exitCode, 0) << installRun_.output; }

    // The argument must not begin with a slash: joining an absolute path with / drops the prefix
    // and would check the real system instead.
    static fs::path Installed(const std::string& relative) { return prefix_ / relative; }
    // A folder of its own for one run, away from the prefix and the build.
    static fs::path Elsewhere(const std::string& name) {
        // Tests may ask for the same name again, as several do with "player": create_directories
        // accepts a folder that already exists, and files from earlier runs stay in it.
        fs::path folder = scratch_->Path() / name;
        fs::create_directories(folder);
        return folder;
    }

    // googletest builds a new fixture object for each test, so whatever outlives one test has to
    // be static.
    static Scratch* scratch_;
    static fs::path prefix_;
    static ToolRun installRun_;
};

Scratch* Install::scratch_ = nullptr;
fs::path Install::prefix_;
ToolRun Install::installRun_;

TEST_F(Install, PutsEachFileWhereTheDesktopLooksForIt) {
    const char* const kFiles[] = {
        "bin/glimmora7",
        "share/glimmora7/main.pak",
        "share/doc/glimmora7/CREDITS.md",
        "share/man/man6/glimmora7.6.gz",
    };
    for (const char* file : kFiles) {
        EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
    }
    for (const std::string& file :
         {"share/applications/" + kId + ".desktop", "share/metainfo/" + kId + ".metainfo.xml",
          "share/icons/hicolor/scalable/apps/" + kId + ".svg"}) {
        EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
    }
    // Each size names its folder, 48 giving 48x48, and the picture is decoded so that its real
    // dimensions are compared with that name.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::unique_ptr<zintra::ImageData> icon =
            zintra::ReadPng(Installed("share/icons/hicolor/" + name + "/apps/" + kId + ".png").string());
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        // Drawn, not blank: opaque in the middle, clear in the corners around the rounded tile.
        EXPECT_EQ(icon->pixels[static_cast<size_t>(size / 2) * size + size / 2] >> 24, 0xFFu) << name;
        // Alpha is the top byte of a pixel. Pixels lie row after row, so at size 16 the middle
        // index above is 8 * 16 + 8 = 136, and the first and last pixels are two opposite corners.
        EXPECT_EQ(icon->pixels[0] >> 24, 0u) << name;
        EXPECT_EQ(icon->pixels.back() >> 24, 0u) << name;
    }
}

TEST_F(Install, RunsFromAnotherFolderInDriverMode) {
    ExpectDriverRunFrom(Installed("bin/glimmora7"), Elsewhere("player"));
}

TEST_F(Install, AMissingDataFileNamesThePathsTriedAndExitsWithOne) {
    fs::path lonely = Elsewhere("lonely");
    fs::create_directories(lonely / "bin");
    // Only the program is copied. No main.pak lies beside it or in a share folder next to its bin,
    // so the search has to fail.
    fs::copy_file(Installed("bin/glimmora7"), lonely / "bin/glimmora7");
    struct Case {
        const char* name;
        std::string arguments;
        std::vector<std::string> tried;
    };
    // Resolves symbolic links in the temporary path, because the expected text is compared with
    // the paths the game prints. canonical needs an existing path, hence the folder is created
    // first.
    const std::string canonical = fs::canonical(lonely).string();
    const Case cases[] = {
        {"beside the program, then the installed layout",
         "",
         {canonical + "/bin/main.pak", canonical + "/share/glimmora7/main.pak"}},
        {"only the folder -changedir names",
         "-changedir=" + canonical + "/nowhere",
         {canonical + "/nowhere/main.pak"}},
    };
    for (const Case& c : cases) {
        ToolRun run =
            RunIn(Quote((lonely / "bin/glimmora7").string()) + " -driver= -ticks=5 " + c.arguments,
                  Elsewhere("player"));
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("main.pak was not found"), std::string::npos) << c.name << "\n"
                                                                                << run.output;
        for (const std::string& path : c.tried) {
            // The line break after the path makes the match end where the reported line ends, so a
            // longer path that merely starts the same does not count.
            EXPECT_NE(run.output.find(path + "\n"), std::string::npos) << c.name << ": " << path << "\n"
                                                                       << run.output;
        }
        EXPECT_EQ(run.output.find("driver: ticks="), std::string::npos) << c.name << ": nothing runs";
    }
}

TEST_F(Install, TheDesktopEntryAndMetainfoPassTheValidatorsAndNameEachOther) {
    fs::path desktop = Installed("share/applications/" + kId + ".desktop");
    fs::path metainfo = Installed("share/metainfo/" + kId + ".metainfo.xml");
    ToolRun entryCheck = RunIn("desktop-file-validate " + Quote(desktop.string()), prefix_);
    EXPECT_EQ(entryCheck.exitCode, 0) << entryCheck.output;
    // RunIn merges standard error into the output, so a warning fails here even when the validator
    // exits with 0. The metainfo check below looks at the exit code alone.
    EXPECT_EQ(entryCheck.output, "") << "no warnings either";
    ToolRun metaCheck = RunIn("appstreamcli validate --no-net " + Quote(metainfo.string()), prefix_);
    EXPECT_EQ(metaCheck.exitCode, 0) << metaCheck.output;

    std::string entry = ReadText(desktop);
    EXPECT_EQ(DesktopValue(entry, "Categories"), "Game;LogicGame;");
    EXPECT_EQ(DesktopValue(entry, "Icon"), kId) << "the installed icons' name";
    EXPECT_EQ(DesktopValue(entry, "StartupWMClass"), kId) << "the class the game's window carries";
    // The whole Exec value is taken as a file name under bin, so the entry must hold a bare
    // program name: an added argument would become part of the name and fail. A missing key leaves
    // just the bin folder, which is no regular file either.
    EXPECT_TRUE(fs::is_regular_file(Installed("bin/" + DesktopValue(entry, "Exec"))));
    std::string meta = ReadText(metainfo);
    EXPECT_NE(meta.find("<id>" + kId + "</id>"), std::string::npos);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
              std::string::npos);
    // The version macro is joined to its neighbours as a string literal at compile time. The
    // pattern stops after the closing quote, so further attributes may follow in the tag.
    EXPECT_NE(meta.find("<release version=\"" GLIMMORA_VERSION "\""), std::string::npos);
    // Any @ in the metainfo fails this, so the file can't carry one in ordinary text.
    EXPECT_EQ(meta.find('@'), std::string::npos) << "every placeholder is filled in";
    // Only the end of each image address is matched, from the last slash on, so the host may
    // change freely. The picture itself is read from the source tree, as it is not among the
    // installed files checked here.
    for (const std::string& shot : {"title.png", "main-menu.png", "options.png"}) {
        EXPECT_NE(meta.find("/" + shot + "</image>"), std::string::npos) << shot;
        std::unique_ptr<zintra::ImageData> image =
            zintra::ReadPng(kSource + "/packaging/screenshots/" + shot);
        ASSERT_NE(image, nullptr) << "the published screenshot " << shot << " is in the tree";
        EXPECT_EQ(image->width, 1024);
        EXPECT_EQ(image->height, 768);
    }
}

TEST_F(Install, VersionAndHelpAgreeWithThePackageAndTheManualPage) {
    fs::path game = Installed("bin/glimmora7");
    ToolRun version = RunIn(Quote(game.string()) + " --version", Elsewhere("player"));
    EXPECT_EQ(version.exitCode, 0);
    // The comparison is exact and includes standard error, so one extra line printed at startup
    // would fail it.
    EXPECT_EQ(version.output, "Glimmora 7 " GLIMMORA_VERSION "\n");

    ToolRun help = RunIn(Quote(game.string()) + " --help", Elsewhere("player"));
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // without scanning the rest.
    EXPECT_EQ(help.output.rfind("Usage: glimmora7 [OPTION]...\n", 0), 0u) << help.output;
    ToolRun manual =
        RunIn("zcat " + Quote(Installed("share/man/man6/glimmora7.6.gz").string()), prefix_);
    ASSERT_EQ(manual.exitCode, 0);
    EXPECT_NE(manual.output.find("Glimmora 7 " GLIMMORA_VERSION), std::string::npos);
    // Every option that --help lists is described in the manual page, where roff writes - as \-.
    std::regex optionLine("\\n  (-[-a-z]+)(, (--[a-z]+))?");
    int options = 0;
    // A line "  -h, --help" gives -h as group 1 and --help as group 3, while "  -driver=FILE"
    // gives -driver, since the pattern stops at the equals sign, and leaves group 3 empty.
    for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), optionLine);
         it != std::sregex_iterator(); ++it) {
        for (int group : {1, 3}) {
            std::string option = (*it)[group].str();
            if (option.empty()) {
                continue;
            }
            ++options;
            // Each hyphen gets a backslash, --help becoming \-\-help; in this replacement format
            // only $ is special, so the backslash is copied as it is.
            std::string roff = std::regex_replace(option, std::regex("-"), "\\-");
            EXPECT_NE(manual.output.find(roff), std::string::npos) << option << " is not in the manual page";
            // And the game takes it: an unknown option would end the run with a report.
        }
    }
    // Guards the loop above: if the layout of the help changed and the pattern matched nothing,
    // the loop would pass without checking a single option.
    EXPECT_GE(options, 8) << help.output;
    for (const char* option : {"-driver=", "-ticks=", "-seed=", "-window", "-changedir="}) {
        EXPECT_NE(help.output.find(std::string("  ") + option), std::string::npos) << option;
    }
}

// cpack -G DEB: the package carries the same tree under /usr, with dependencies from the linked
// libraries, and the game runs from the unpacked package.
TEST(Package, DebianPackageHoldsTheGameAndItsDependencies) {
    Scratch scratch;
    ToolRun pack = RunIn("cpack -G DEB --config " + Quote(kBuild + "/CPackConfig.cmake") + " -B " +
                                   Quote((scratch.Path() / "out").string()),
                               scratch.Path());
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    fs::path deb;
    // cpack may leave working folders beside its result, so the package is picked by its
    // extension. The exit code was asserted first because the iterator throws when the folder does
    // not exist.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path() / "out")) {
        if (entry.path().extension() == ".deb") {
            deb = entry.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << pack.output;
    // Only the start of the name is fixed; what follows the version, such as the architecture, is
    // left open.
    EXPECT_EQ(deb.filename().string().rfind("glimmora7_" GLIMMORA_VERSION, 0), 0u) << deb;

    ToolRun depends = RunIn("dpkg-deb -f " + Quote(deb.string()) + " Depends", scratch.Path());
    ASSERT_EQ(depends.exitCode, 0);
    std::map<std::string, std::string> versions; // package -> its version condition, if any
    // From "foo (>= 1), bar" this makes two entries, foo with ">= 1" and bar with no condition.
    // The parenthesis is consumed together with its package, so nothing inside it is mistaken for
    // another name.
    std::regex dependency("([a-z0-9.+-]+)( \\(([^)]*)\\))?");
    for (auto it = std::sregex_iterator(depends.output.begin(), depends.output.end(), dependency);
         it != std::sregex_iterator(); ++it) {
        versions[(*it)[1].str()] = (*it)[3].str();
    }
    // From the linked libraries (dpkg-shlibdeps, with the versions their symbols need; libX11's
    // symbols ask for none)...
    for (const char* package : {"libc6", "libsdl2-2.0-0", "libepoxy0", "libfreetype6", "libfontconfig1",
                                "libpng16-16", "libvorbisfile3", "libmpg123-0", "libopenmpt0"}) {
        // Asserted before the lookup on the next line, because operator[] would insert a missing
        // package and then compare an empty condition.
        ASSERT_EQ(versions.count(package), 1u) << package << " in: " << depends.output;
        EXPECT_EQ(versions[package].rfind(">= ", 0), 0u) << package << " in: " << depends.output;
    }
    EXPECT_EQ(versions.count("libx11-6"), 1u) << depends.output;
    // ...and what the game loads without linking: the OpenGL drivers and the fonts.
    for (const char* package : {"libgl1", "libegl1", "fonts-dejavu-core", "fonts-liberation2"}) {
        EXPECT_EQ(versions.count(package), 1u) << package << " in: " << depends.output;
    }
    ToolRun section = RunIn("dpkg-deb -f " + Quote(deb.string()) + " Section", scratch.Path());
    EXPECT_EQ(section.output, "games\n");

    fs::path root = scratch.Path() / "root";
    ToolRun unpack =
        RunIn("dpkg-deb -x " + Quote(deb.string()) + " " + Quote(root.string()), scratch.Path());
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
    // The plain literals are wrapped in std::string because a braced list in a range-for needs one
    // element type, and the names built with kId are strings already.
    for (const std::string& file :
         {std::string("usr/bin/glimmora7"), std::string("usr/share/glimmora7/main.pak"),
          "usr/share/applications/" + kId + ".desktop", "usr/share/metainfo/" + kId + ".metainfo.xml",
          "usr/share/icons/hicolor/512x512/apps/" + kId + ".png",
          "usr/share/icons/hicolor/scalable/apps/" + kId + ".svg",
          std::string("usr/share/man/man6/glimmora7.6.gz")}) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    }
    // The driver helper writes its steps file straight into this folder, and opening a stream for
    // writing does not create folders.
    fs::create_directories(scratch.Path() / "player");
    ExpectDriverRunFrom(root / "usr/bin/glimmora7", scratch.Path() / "player");
}

} // namespace
