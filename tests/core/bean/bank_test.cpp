/*
 * Checks that a bank read from the server's keys is written as a local row and read back
 * unchanged, and which fields may be absent.
 */
#include "bean/bank.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(Bank, ServerMapToRowAndBack)
{
    const Bank b = Bank::fromJson(
        j(R"({"icon":"icbc.png","name":"工商银行","c":"#C7000B","name2":"ICBC","type":"1"})"));
    const Json row = b.toJson();
    // The kind comes in under "type" and goes out under "type2", so the reader has to accept both
    // keys.
    EXPECT_EQ(row.dump(),
        R"({"icon":"icbc.png","name":"工商银行","c":"#C7000B","name2":"ICBC","name3":null,"type2":"1"})");
    // The row names the kind "type2"; reading it back keeps the kind.
    EXPECT_EQ(Bank::fromJson(row).toJson(), row);
}

TEST(Bank, DefaultsAndRequiredName)
{
    const Bank b = Bank::fromJson(j(R"({"name":"X","type":null})"));
    // A null kind becomes empty text, while a missing icon stays unset.
    EXPECT_EQ(b.type, QString(""));
    EXPECT_FALSE(b.icon);
    // The name is the one field tested as mandatory: leaving it out and setting it to null both
    // throw.
    EXPECT_THROW(Bank::fromJson(j(R"({"icon":"a"})")), JsonFormatError);
    EXPECT_THROW(Bank::fromJson(j(R"({"name":null})")), JsonFormatError);

    const Bank empty = Bank::newEmpty();
    EXPECT_EQ(
        empty.toJson().dump(), R"({"icon":null,"name":"","c":null,"name2":null,"name3":null,"type2":""})");
}

} // namespace
