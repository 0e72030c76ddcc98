// Where error reports come from. Every reporting statement of the program (a REPORT_ERROR, or a
// REPORT_HERE handed to a shared routine) stands on a line of its own in the module of the
// dialog it reports for, and a failing request's box names exactly the module and line of its
// statement: no two requests share one, and no report names a shared module.
#include "program/dialog_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Site = std::pair<std::string, unsigned>; // bare file name, line

// The modules of the dialogs, as the program's layout names them.
const std::set<std::string> kDialogModules = {
    "comsel.cpp",   "bitrate.cpp",  "linebits.cpp", "smctlsig.cpp", "exbtrate.cpp",
    "qminsigs.cpp", "flowctl.cpp",  "brkproc.cpp",  "qcomsts.cpp",  "qxmtsts.cpp",
    "qcomerr.cpp",  "qcomevt.cpp",  "qioques.cpp",  "emodparm.cpp", "dcbflgs1.cpp",
    "dcbflgs2.cpp", "dcbflgs3.cpp", "dcbtmout.cpp", "dcbreplc.cpp", "dcbonoff.cpp",
};

std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// The reporting statements of the program's sources, with the lines that hold more than one.
struct Statements {
    std::set<Site> sites;
    std::vector<std::string> crowded;
};

Statements scanSources() {
    Statements found;
    for (const auto& entry : std::filesystem::directory_iterator(QV_PROGRAM_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (unsigned number = 1; std::getline(in, line); ++number) {
            const std::string code = line.substr(0, line.find("//"));
            const std::size_t n =
                occurrences(code, "REPORT_ERROR(") + occurrences(code, "REPORT_HERE");
            if (n > 0) {
                found.sites.emplace(entry.path().filename().string(), number);
            }
            if (n > 1) {
                found.crowded.push_back(entry.path().filename().string() + ":" +
                                        std::to_string(number));
            }
        }
    }
    return found;
}

class ReportSitesTest : public progtest::DialogStepsTest {
  public:
    // The steps the table of failures below takes.
    using DialogStepsTest::open;
    using DialogStepsTest::openPort;
    using ProgramTest::click;
    void esc() { key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc"); }

  protected:
    // The (file, line) of every "Debug Message" box shown so far, in order.
    std::vector<Site> reportedSites() const {
        static const std::regex kReport{"^box \"Debug Message\" \"RC=[0-9]+ Line=([0-9]+)\n"
                                        "File: ([^\"]*)\""};
        std::vector<Site> sites;
        for (const std::string& line : fe.events) {
            std::smatch m;
            if (std::regex_search(line, m, kReport)) {
                sites.emplace_back(m[2].str(), static_cast<unsigned>(std::stoul(m[1].str())));
            }
        }
        return sites;
    }
};

TEST(ReportStatements, EachStandsOnALineOfItsOwnInADialogModule) {
    const Statements found = scanSources();
    EXPECT_THAT(found.crowded, ::testing::IsEmpty());
    ASSERT_FALSE(found.sites.empty());
    for (const Site& site : found.sites) {
        EXPECT_TRUE(kDialogModules.contains(site.first)) << site.first << ":" << site.second;
    }
}

// One failing request for every reporting statement: each shows one box, naming its dialog's
// module and a line no other request shares, and together they reach every statement.
TEST_F(ReportSitesTest, EveryFailingRequestNamesTheModuleAndLineOfItsOwnStatement) {
    using Driver = progtest::FakeDriver;
    struct Failure {
        const char* request;
        const char* module;
        std::function<void(ReportSitesTest&, Driver&)> steps;
    };
    auto fail = [](std::uint8_t function) {
        return [function](Driver& d) { d.answers[function] = {{31, {}}}; };
    };
    // Opens a dialog whose request fails when it opens, and closes it.
    auto onOpen = [&](std::uint16_t submenu, std::uint16_t item, std::uint8_t function) {
        return [=](ReportSitesTest& t, Driver& d) {
            fail(function)(d);
            t.openPort(4);
            t.open(submenu, item);
            t.esc();
        };
    };
    // Opens a dialog and fails the request of its button `button`.
    auto onButton = [&](std::uint16_t submenu, std::uint16_t item, std::uint8_t function,
                        std::uint16_t button = DID_OK) {
        return [=](ReportSitesTest& t, Driver& d) {
            fail(function)(d);
            t.openPort(4);
            t.open(submenu, item);
            t.click(button);
            t.esc();
        };
    };
    const std::uint16_t line = IDM_LINE_CHARACTERISTICS;
    const std::uint16_t flow = IDM_MANUAL_FLOW_CONTROL;
    const std::uint16_t brk = IDM_BREAK_PROCESSING;
    const std::uint16_t poll = IDM_POLLED_EVENTS;
    const std::uint16_t dcb = IDM_DEVICE_CONTROL_BLOCK;
    const Failure failures[] = {
        {"DosOpen", "comsel.cpp",
         [](ReportSitesTest& t, Driver& d) {
             d.openRc = 110;
             t.openPort(4);
             t.esc();
         }},
        {"DosClose", "comsel.cpp",
         [](ReportSitesTest& t, Driver& d) {
             d.closeRc = 31;
             t.openPort(4);
             t.openPort(4);
         }},
        {"61h", "bitrate.cpp", onOpen(line, IDM_SET_BIT_RATE, 0x61)},
        {"41h", "bitrate.cpp",
         [](ReportSitesTest& t, Driver& d) {
             d.answers[0x61] = {{0, {0x80, 0x25}}};
             d.answers[0x41] = {{31, {}}};
             t.openPort(4);
             t.open(IDM_LINE_CHARACTERISTICS, IDM_SET_BIT_RATE);
             t.click(DID_OK);
         }},
        {"62h", "linebits.cpp", onOpen(line, IDM_SET_LINE_BITS, 0x62)},
        {"42h", "linebits.cpp", onButton(line, IDM_SET_LINE_BITS, 0x42)},
        {"66h", "smctlsig.cpp", onOpen(line, IDM_SET_MODEM_CTL_SIGS, 0x66)},
        {"46h", "smctlsig.cpp",
         [](ReportSitesTest& t, Driver& d) {
             d.answers[0x46] = {{31, {}}};
             t.openPort(4);
             t.open(IDM_LINE_CHARACTERISTICS, IDM_SET_MODEM_CTL_SIGS);
             t.click(IDC_MCS_SET_DTR);
             t.click(IDC_MCS_DOIT);
             t.esc();
         }},
        {"63h", "exbtrate.cpp", onOpen(line, IDM_SET_EXT_BIT_RATE, 0x63)},
        {"43h", "exbtrate.cpp", onButton(line, IDM_SET_EXT_BIT_RATE, 0x43)},
        {"67h", "qminsigs.cpp", onOpen(line, IDM_QRY_MODEM_INP_SIGS, 0x67)},
        {"44h", "flowctl.cpp", onButton(flow, IDM_XMT_BYTE_IMMEDIATE, 0x44)},
        {"47h", "flowctl.cpp", onButton(flow, IDM_BEHAVE_XOFF_RECEIVED, 0x47)},
        {"48h", "flowctl.cpp", onButton(flow, IDM_BEHAVE_XON_RECEIVED, 0x48)},
        {"45h", "brkproc.cpp", onButton(brk, IDM_SET_BREAK_OFF, 0x45)},
        {"4Bh", "brkproc.cpp", onButton(brk, IDM_SET_BREAK_ON, 0x4B)},
        {"64h", "qcomsts.cpp", onOpen(poll, IDM_QRY_COMM_STATUS, 0x64)},
        {"65h", "qxmtsts.cpp", onOpen(poll, IDM_QRY_XMT_DATA_STATUS, 0x65)},
        {"6Dh", "qcomerr.cpp", onOpen(poll, IDM_QRY_COMM_ERROR, 0x6D)},
        {"72h", "qcomevt.cpp", onOpen(poll, IDM_QRY_COMM_EVENT, 0x72)},
        {"68h", "qioques.cpp", onOpen(IDM_IO_QUEUE_MANAGEMENT, 0, 0x68)},
        {"69h", "qioques.cpp", onOpen(IDM_IO_QUEUE_MANAGEMENT, 0, 0x69)},
        {"74h", "emodparm.cpp", onOpen(IDM_ENHANCED_MODE_PARAMS, 0, 0x74)},
        {"54h", "emodparm.cpp", onButton(IDM_ENHANCED_MODE_PARAMS, 0, 0x54)},
        {"73h in FLAGS1", "dcbflgs1.cpp", onOpen(dcb, IDM_DCB_FLAGS1, 0x73)},
        {"53h in FLAGS1", "dcbflgs1.cpp", onButton(dcb, IDM_DCB_FLAGS1, 0x53)},
        {"73h in FLAGS2", "dcbflgs2.cpp", onOpen(dcb, IDM_DCB_FLAGS2, 0x73)},
        {"53h in FLAGS2", "dcbflgs2.cpp", onButton(dcb, IDM_DCB_FLAGS2, 0x53)},
        {"73h in FLAGS3", "dcbflgs3.cpp", onOpen(dcb, IDM_DCB_FLAGS3, 0x73)},
        {"53h in FLAGS3", "dcbflgs3.cpp", onButton(dcb, IDM_DCB_FLAGS3, 0x53)},
        {"73h in timeouts", "dcbtmout.cpp", onOpen(dcb, IDM_DCB_RDWR_TIMEOUT, 0x73)},
        {"53h in timeouts", "dcbtmout.cpp", onButton(dcb, IDM_DCB_RDWR_TIMEOUT, 0x53)},
        {"73h in replacement", "dcbreplc.cpp", onOpen(dcb, IDM_DCB_ERRBRK_REPLACE, 0x73)},
        {"53h in replacement", "dcbreplc.cpp", onButton(dcb, IDM_DCB_ERRBRK_REPLACE, 0x53)},
        {"73h in XON/XOFF", "dcbonoff.cpp", onOpen(dcb, IDM_DCB_XONXOFF_CHAR, 0x73)},
        {"53h in XON/XOFF", "dcbonoff.cpp", onButton(dcb, IDM_DCB_XONXOFF_CHAR, 0x53)},
    };

    std::map<Site, std::string> reached; // site -> the request that reported there
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.request);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        f.steps(*this, *driver);
        EXPECT_EQ(run(), 0);
        const std::vector<Site> sites = reportedSites();
        ASSERT_EQ(sites.size(), 1U);
        EXPECT_EQ(sites[0].first, f.module);
        const auto [at, added] = reached.emplace(sites[0], f.request);
        EXPECT_TRUE(added) << f.request << " reports at the line of " << at->second << ": "
                           << sites[0].first << ":" << sites[0].second;
    }

    std::set<Site> shown;
    for (const auto& [site, request] : reached) {
        shown.insert(site);
    }
    EXPECT_EQ(shown, scanSources().sites);
}

} // namespace
