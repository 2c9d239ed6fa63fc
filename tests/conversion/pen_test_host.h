// The setting of the pen-table tests: a substitute host with one current drawing, and an
// application object standing for the running command (the previous one given back after).
#pragma once

#include <gtest/gtest.h>

#include "conversion/extr_cmd_dll.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"
#include "jw/jw_header.h"

class PenTestHost : public testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        host->Drawings().SetCurrent(drawing);
        previous = ConvGetApp();
        ConvSetApp(&app);
        app.GetImportRules().SetDefaults();
        app.GetImportRules().Reset(1, 0, nullptr);
    }
    void TearDown() override { ConvSetApp(previous); }
    hostsim::SimStyleTables& Tables() { return *host->StyleTables(drawing); }

    hostsim::TestHost host;
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = nullptr;
    uint64_t drawing = 0;
    CJwHeader header;
};
