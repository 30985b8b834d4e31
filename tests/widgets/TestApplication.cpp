#include "TestApplication.h"

#include <gtest/gtest.h>

namespace {

// Made in SetUp rather than at start-up so that listing the tests needs no display.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

    QApplication& application() { return *application_; }

private:
    int argc_ = 1;
    char name_[16] = "widgets-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

ApplicationEnvironment* const environment = static_cast<ApplicationEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment));

} // namespace

QApplication& TestApplication::instance()
{
    return environment->application();
}
