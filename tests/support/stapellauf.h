#pragma once
// An unattended run inside the test process: the switches of an unattended run, a working
// folder in the test's folder, the config tables of the sources, and the run's exit code and
// end as the NAS window hands them to the main window.
#include "common/atomar.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include "common/global.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

class StapellaufImProzess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dienst().einträge.clear();
        ProgrammOrdner = Quellordner("/");
        tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
        QDir().mkpath(tempArbeitsverzeichnis);
        ALKISExportMeldung.clear();
        // the run places what its exports hold back, and only that
        LaufAusgaben().Verwerfen();
        BatchStill = true;
        NASDirektExportDXF = false;
        FormALKISNurInitialisieren = false;
        zugang.exitCode = [this](int c) { code = c; };
        zugang.beenden = [this] {
            beendet = true;
            return true;
        };
    }
    void TearDown() override
    {
        NasExporte() = NasExportDienste();
        BatchStill = false;
        NASDirektExport = false;
        NASDirektExportDXF = false;
        ALKISExportMeldung.clear();
        ImportDatei.clear();
        FormALKISNurInitialisieren = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
    // The run of ImportDatei by the job driver of a new NAS window, to the end of the program;
    // `vorher` gets the window before the driver's tick.
    void Starten(const std::function<void(FormALKIS&)>& vorher = {})
    {
        FormALKISNurInitialisieren = false;   // as the main window does before it shows the window
        ALKISExportMeldung.clear();
        code = 0;
        beendet = false;
        auto* f = new FormALKIS(zugang);
        f->Form_Load();
        ASSERT_TRUE(f->Timer1->isActive()) << "the unattended window starts its job";
        f->Timer1->stop();
        if (vorher)
            vorher(*f);
        f->Timer1_Timer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormALKISInstanz(), nullptr) << "the run unloads the window";
        EXPECT_TRUE(beendet) << "the run ends the program";
    }

    Testordner dir;
    NASHauptfensterZugang zugang;
    int code = 0;
    bool beendet = false;
};
