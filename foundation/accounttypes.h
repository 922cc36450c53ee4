#pragma once
// The account types (預金種目) a bank account may be of, in one table: the
// one-digit code the bank's records carry, the name the program shows and
// stores ("普通" …; the masters, the save slots and the grids hold the name,
// never the code), and whether the company's own account, into which the
// money is paid, may be of that type (the request file's header takes only
// "1", "2" and "9"; a customer's account, in a data record, any of them).
//
//   code  name        company's account
//   "1"   普通        yes
//   "2"   当座        yes
//   "3"   納税準備    no
//   "4"   従業員預り  no
//   "9"   その他      yes
//
// The table's order is the order of the editors' lists.
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

// The codes by name, for the places that mean one type.
enum AccountTypeCode : char {
    atFutsu = '1',   // 普通
    atTouza = '2',   // 当座
    atNozei = '3',   // 納税準備
    atJugyoin = '4', // 従業員預り
    atSonota = '9',  // その他
};

struct AccountType {
    char code;        // as the bank's records carry it
    QString name;     // as it is shown
    std::string text; // the name in CP932, as models and files hold it
    bool company;     // the company's own account may be of this type
};

// Every account type, in the table's order.
const std::vector<AccountType>& AccountTypes();

// The names of the types in the table's order, for a drop-down list: every
// type for a customer's account, the company's for the company's own.
enum class AccountOwner { Customer, Company };
QStringList AccountTypeNames(AccountOwner owner);

// The type of a text (CP932) or a code; nothing when there is none.
const AccountType* FindAccountType(std::string_view text);
const AccountType* FindAccountType(char code);

// The name (CP932) of a code, for the company's account (the request file's
// header: "1", "2", "9") or for any account (a data record); empty for any
// other code.
const std::string& HeaderAccountTypeText(char code);
const std::string& DataAccountTypeText(char code);
// The code of a name (CP932); '\0' when the name has none for that account.
char HeaderAccountTypeCode(std::string_view text);
char DataAccountTypeCode(std::string_view text);

// The CP932 name of a type by its code (one of the table's).
const std::string& AccountTypeText(AccountTypeCode code);

} // namespace kelbrin
