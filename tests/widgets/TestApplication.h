#pragma once

#include <QApplication>

#include <memory>

// The one QApplication of a widget test program, made before the first test and kept until
// the last has run. Linking TestApplication.cpp into the program registers it.
class TestApplication {
public:
    static QApplication& instance();
};
