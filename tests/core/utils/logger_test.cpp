#include "utils/logger/logger.h"

#include <gtest/gtest.h>

// A normal run prints no developer lines: the debug level is off until the
// logging rules turn it on, while warnings and errors still reach stderr.
TEST(Logger, DebugLinesAreOffUnlessTheRulesTurnThemOn)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "the logging rules are set from outside";
    EXPECT_FALSE(lcDovane().isDebugEnabled());
    EXPECT_TRUE(lcDovane().isInfoEnabled());
    EXPECT_TRUE(lcDovane().isWarningEnabled());
    EXPECT_TRUE(lcDovane().isCriticalEnabled());

    QLoggingCategory::setFilterRules(QStringLiteral("dovane.debug=true"));
    EXPECT_TRUE(lcDovane().isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcDovane().isDebugEnabled());
}
