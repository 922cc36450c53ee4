// What recording a result does to the customers of Custom.dat: whose facts
// a row changes (found as the history finds them), the offers of the 資金不足
// rows, the records no row changes left byte for byte, and the rows of a
// re-debit that stay out because their amount is carried over.
#include "bank/core/resultstates.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

CustomerRecord customer(const char* no, const char* account, const char* shinki = "")
{
    CustomerRecord c;
    c.CustomNo = no;
    c.AccountName = "\xd4\xcf\xc0\xde";
    c.Shubetsu = "\x95\x81\x92\xca";
    c.Account = account;
    c.Seikyuu = "1000";
    c.BankCode = "0001";
    c.ShitenCode = "001";
    c.Shinki = shinki;
    return c;
}

HistoryRecord row(const char* no, const char* account, const char* code, const char* amount = "1000",
                  const char* day = "20270127")
{
    HistoryRecord r;
    r.Date = day;
    r.IraiCode = "1234567890";
    r.CustomNo = no;
    r.AccountName = "\xd4\xcf\xc0\xde";
    r.Amount = amount;
    r.Result = code;
    r.BankCode = "0001";
    r.ShitenCode = "001";
    r.Account = account;
    return r;
}

std::vector<CustomerRecord> apply(const std::vector<CustomerRecord>& master, const std::vector<HistoryRecord>& rows,
                                  const std::vector<bool>& accepted, ResultStateCounts* counts = nullptr)
{
    const std::string bytes = CustomerMasterBytes(master);
    const ResultStatePlan plan = PlanResultStates(bytes, rows);
    ResultStateCounts c;
    const std::string out = ResultStatesBytes(bytes, plan, rows, accepted, c);
    if (counts)
        *counts = c;
    std::vector<CustomerRecord> back;
    for (const auto& fields : ParseRecords(out))
        back.push_back(CustomerRecord::FromFields(fields));
    return back;
}

} // namespace

// A row's customers: by the number (digits without the zeros the request
// file adds), or, for a customer without one, by bank, branch and account.
TEST(ResultStates, ARowFindsItsCustomersAsTheHistoryDoes)
{
    const std::vector<CustomerRecord> master = {
        customer("123", "1000001", "1"), // number: row 00000123
        customer("", "1000002", "1"),    // no number: by the account
        customer("X9", "1000003", "1"),  // a number of letters: as it stands
        customer("555", "1000004", "1"), // no row of his
        customer("", "1000005", "1"),    // no row with his account
    };
    const std::vector<HistoryRecord> rows = {row("00000123", "9999999", "0"), row("777", "1000002", "0"),
                                             row("X9", "1000003", "0"), row("", "1000009", "0")};
    ResultStateCounts counts;
    const auto back = apply(master, rows, {}, &counts);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0].Shinki, "");
    EXPECT_EQ(back[1].Shinki, "");
    EXPECT_EQ(back[2].Shinki, "");
    EXPECT_EQ(back[3].Shinki, "1");
    EXPECT_EQ(back[4].Shinki, "1");
    EXPECT_EQ(counts.customers, 3u);
    EXPECT_EQ(counts.newCleared, 3u);
    const ResultStatePlan plan = PlanResultStates(CustomerMasterBytes(master), rows);
    EXPECT_EQ(plan.records, 5u);
    EXPECT_EQ(plan.unmatchedRows, 1u);
}

// Customers who share a number: a row goes to those of them with its
// account, where there is one; otherwise to all of them.
TEST(ResultStates, ASharedNumberGoesToTheCustomerWithTheRowsAccount)
{
    const std::vector<CustomerRecord> master = {customer("7", "1000001", "1"), customer("7", "1000002", "1"),
                                                customer("8", "1000003", "1"), customer("8", "1000004", "1")};
    const auto back = apply(master, {row("7", "1000002", "0"), row("8", "2000000", "0")}, {});
    EXPECT_EQ(back[0].Shinki, "1");
    EXPECT_EQ(back[1].Shinki, "");
    EXPECT_EQ(back[2].Shinki, "");
    EXPECT_EQ(back[3].Shinki, "");
}

// Each code, through the whole master: what it does and what it counts.
TEST(ResultStates, EachCodeChangesItsCustomerAndNoOneElse)
{
    std::vector<CustomerRecord> master;
    for (int i = 1; i <= 7; ++i)
        master.push_back(customer(std::to_string(i).c_str(), std::to_string(1000000 + i).c_str(), i % 2 ? "1" : "2"));
    master[6].Carry = "400";
    master[6].CarryDate = "20261227";
    const std::vector<HistoryRecord> rows = {row("1", "1000001", "0"),        row("2", "1000002", "1", "1500"),
                                             row("3", "1000003", "2"),        row("4", "1000004", "3"),
                                             row("5", "1000005", "4"),        row("6", "1000006", "1", "800"),
                                             row("7", "1000007", "0", "1400")};
    const ResultStatePlan plan = PlanResultStates(CustomerMasterBytes(master), rows);
    ASSERT_EQ(plan.offers.size(), 2u);
    EXPECT_EQ(plan.offers[0].row, 1u);
    EXPECT_EQ(plan.offers[0].customers, 1u);
    EXPECT_EQ(plan.offers[1].row, 5u);
    ResultStateCounts counts;
    const auto back = apply(master, rows, {true, false}, &counts);
    EXPECT_EQ(back[0].Shinki, "");
    EXPECT_EQ(back[1].Shinki, "2"); // 資金不足: still to be debited from the changed account
    EXPECT_EQ(back[1].Carry, "1500");
    EXPECT_EQ(back[1].CarryDate, "20270127");
    EXPECT_EQ(back[2].CheckCode, "2");
    EXPECT_EQ(back[2].CheckDate, "20270127");
    EXPECT_EQ(back[2].Shinki, "1");
    EXPECT_EQ(back[3].CheckCode, "3");
    EXPECT_EQ(back[4].CheckCode, "4");
    EXPECT_EQ(back[5].Carry, ""); // not carried: the user said no
    EXPECT_EQ(back[6].Carry, ""); // the carry of December was in this debit
    EXPECT_EQ(back[6].CarryDate, "");
    EXPECT_EQ(counts.customers, 6u);
    EXPECT_EQ(counts.newCleared, 2u);
    EXPECT_EQ(counts.checkMarked, 3u);
    EXPECT_EQ(counts.carried, 1u);
    EXPECT_EQ(counts.carryCleared, 1u);
}

// What no row changes is written back byte for byte, also a record the
// program would write otherwise (lone line ends, fields beyond the 28).
TEST(ResultStates, RecordsNoRowChangesStayByteForByte)
{
    std::string master;
    AppendRecord(master, customer("1", "1000001").ToFields());
    master += std::string("#2\nOLD\n\xd4\n\x95\x81\x92\xca\n1000002\n\n\n0001\n\n001\n") + std::string(1, '\0');
    std::vector<std::string> long29 = customer("3", "1000003", "1").ToFields();
    long29.push_back("FUTURE");
    AppendRecord(master, long29);
    const std::vector<HistoryRecord> rows = {row("1", "1000001", "0"), row("3", "1000003", "0")};
    const ResultStatePlan plan = PlanResultStates(master, rows);
    ResultStateCounts counts;
    const std::string out = ResultStatesBytes(master, plan, rows, {}, counts);
    EXPECT_EQ(counts.customers, 1u);
    // The first two as they were; the third without its mark, its 29th field kept.
    std::string expected;
    AppendRecord(expected, customer("1", "1000001").ToFields());
    expected += std::string("#2\nOLD\n\xd4\n\x95\x81\x92\xca\n1000002\n\n\n0001\n\n001\n") + std::string(1, '\0');
    long29[ufShinki].clear();
    AppendRecord(expected, long29, 3);
    EXPECT_EQ(out, expected);

    // Handed out in parts of whole records.
    std::string parts;
    std::size_t count = 0;
    WriteResultStates(master, plan, rows, {}, counts, [&](std::string_view part) {
        EXPECT_EQ(part.back(), '\0');
        parts.append(part);
        ++count;
    });
    EXPECT_EQ(parts, expected);
    EXPECT_EQ(count, 1u);
}

TEST(ResultStates, ARecordTooLongForTheEditorIsRefused)
{
    std::string master;
    AppendRecord(master, {"#1", std::string(20000, 'A')});
    try {
        PlanResultStates(master, {row("1", "1", "0")});
        ADD_FAILURE() << "planned";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "請求先マスタの1件目のレコードが長すぎます");
    }
}

// The 資金不足 offers: a row of no customer is not offered, nor one whose
// customer carries from a later day; what the customer carries now is told.
TEST(ResultStates, WhatIsOfferedToCarry)
{
    std::vector<CustomerRecord> master = {customer("1", "1000001"), customer("2", "1000002"), customer("3", "1000003")};
    master[1].Carry = "300";
    master[1].CarryDate = "20261227";
    master[2].Carry = "300";
    master[2].CarryDate = "20270227";
    const std::vector<HistoryRecord> rows = {row("1", "1000001", "1"), row("2", "1000002", "1", "1300"),
                                             row("3", "1000003", "1"), row("9", "1000009", "1")};
    const ResultStatePlan plan = PlanResultStates(CustomerMasterBytes(master), rows);
    ASSERT_EQ(plan.offers.size(), 2u);
    EXPECT_EQ(plan.offers[0].row, 0u);
    EXPECT_EQ(plan.offers[0].carriedNow, 0);
    EXPECT_EQ(plan.offers[1].row, 1u);
    EXPECT_EQ(plan.offers[1].carriedNow, 300);
    const auto back = apply(master, rows, {true, true});
    EXPECT_EQ(back[1].Carry, "1300");
    EXPECT_EQ(back[2].Carry, "300");
    EXPECT_EQ(back[2].CarryDate, "20270227");
}

// Carried, then re-debited: a re-debit made of a result leaves out the rows
// whose amount that result carried over; and an amount carried that a later
// debit took (the regular one, or a re-debit of the same failure) is cleared,
// so no amount is taken twice.
TEST(ResultStates, CarriedThenRedebited)
{
    std::vector<CustomerRecord> master = {customer("1", "1000001"), customer("2", "1000002")};
    const std::vector<HistoryRecord> january = {row("1", "1000001", "1", "1000"), row("2", "1000002", "1", "2000")};
    // The user carries customer 1's amount, not customer 2's.
    master = apply(master, january, {true, false});
    ASSERT_EQ(master[0].Carry, "1000");
    EXPECT_EQ(CarriedRows(CustomerMasterBytes(master), january), (std::vector<bool>{true, false}));
    // A result of another day is not the failure it was carried from.
    std::vector<HistoryRecord> other = january;
    for (HistoryRecord& r : other)
        r.Date = "20270210";
    EXPECT_EQ(CarriedRows(CustomerMasterBytes(master), other), (std::vector<bool>{false, false}));

    // Customer 2 is re-debited and pays; customer 1 pays with February's debit.
    master = apply(master, {row("2", "1000002", "0", "2000", "20270210")}, {});
    EXPECT_EQ(master[0].Carry, "1000");
    master = apply(master, {row("1", "1000001", "0", "2000", "20270227")}, {});
    EXPECT_EQ(master[0].Carry, "");
    EXPECT_EQ(master[0].CarryDate, "");

    // A carried amount re-debited (the user carried it, then re-debited it
    // all the same) and transferred is cleared before the next extraction.
    master[1].Carry = "2000";
    master[1].CarryDate = "20270127";
    master = apply(master, {row("2", "1000002", "0", "2000", "20270210")}, {});
    EXPECT_EQ(master[1].Carry, "");
}
