/*
 * Pins down which texts pass as a complete host, a domain name or a dotted address of four parts,
 * and what an edit leaves in the field.
 */
#include "ui/base/textformatter/domain_ip_textinput_formatter.h"

#include <gtest/gtest.h>

TEST(DomainIPTextInputFormatter, ChecksDomainsAndDottedAddresses)
{
    const DomainIPTextInputFormatter f;
    const std::pair<const char *, bool> cases[] = {
        { "abc.de", true },
        { "proxy.my-company.example", true },
        { "192.168.1.1", true },
        { "999.999.999.999", true },
        { "", false },
        { "localhost", false },
        { "1.2.3", false },
        { " abc.de", false },
        { "abc.de\n", false },
        { "abc.d", false },
        { "abc.d1", false },
        { "1.2.3.4.5", false },
        { "1234.1.1.1", false },
        { "١٢.١.١.١", false }, // digits of another script
        { "abc.de:8080", false },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(f.checkValue(QString::fromUtf8(text)), expected) << text;
}

TEST(DomainIPTextInputFormatter, KeepsTheOldValueForPartialHosts)
{
    const DomainIPTextInputFormatter f;
    const TextEditValue old = TextEditValue::withCaretAtEnd(QStringLiteral("abc.de"));
    EXPECT_EQ(f.formatEditUpdate(old, TextEditValue::withCaretAtEnd(QStringLiteral("abc.d"))), old);
    const TextEditValue empty = TextEditValue::withCaretAtEnd(QString());
    // checkValue refuses the empty text, yet the edit to it goes through, so a field can still be
    // cleared.
    EXPECT_EQ(f.formatEditUpdate(old, empty), empty);
    const TextEditValue pasted = TextEditValue::withCaretAtEnd(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(f.formatEditUpdate(old, pasted), pasted);
}
