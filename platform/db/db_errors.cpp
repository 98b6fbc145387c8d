/*
 * Turns the database layer's error numbers into messages and exceptions. A number picks a fixed
 * text, ErrorText puts up to three arguments into its '|' marks, and Fail throws the result
 * together with the number. For five numbers the arguments first pass through a filter that hides
 * internal names. The three tests at the end look at the number alone, so a caller can choose what
 * to do without parsing text. Nothing here keeps state between calls.
 */
#include "platform/db/db_errors.h"

#include <algorithm>
#include <cctype>

namespace db {

namespace {

// The texts are string literals, so the pointer stays good for the life of the program. A bare '|'
// or '|1' stands for the first argument, '|2' and '|3' for the second and third. A new text must
// not have a '|' meant to be shown, because ErrorText replaces each one it finds here.
const char* Template(int number) {
    switch (number) {
        case 13: return "Type mismatch";
        case 70: return "Permission denied";
        case 94: return "Invalid use of Null";
        case 6: return "Overflow";
        case 3000: return "Reserved error (|); there is no message for this error.";
        case 3001: return "Invalid argument.";
        case 3003: return "Couldn't start transaction; too many transactions already nested.";
        case 3008:
            return "The table '|' is already opened exclusively by another user, or it is already open through the "
                   "user interface and cannot be manipulated programmatically.";
        case 3019: return "Operation invalid without a current index.";
        case 3020: return "Update or CancelUpdate without AddNew or Edit.";
        case 3021: return "No current record.";
        case 3022:
            return "The changes you requested to the table were not successful because they would create duplicate "
                   "values in the index, primary key, or relationship. Change the data in the field or fields that "
                   "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
                   "try again.";
        case 3024: return "Couldn't find file '|'.";
        case 3026: return "Not enough space on disk.";
        case 3027: return "Can't update. Database or object is read-only.";
        case 3029: return "Not a valid account name or password.";
        case 3034: return "You tried to commit or rollback a transaction without first beginning a transaction.";
        // The engine's number for a database file that cannot be opened at all; its own text ("Out of
        // MS-DOS file handles.") named neither the file nor anything the user could put right.
        case 3042:
            return "Couldn't open '|'. The name does not hold a plain file that this station may read and write: "
                   "a FIFO or a device may stand at it, or its permissions may keep this station out.";
        case 3043: return "Disk or network error.";
        case 3044:
            return "'|' isn't a valid path. Make sure that the path name is spelled correctly and that you are "
                   "connected to the server on which the file resides.";
        case 3045: return "Couldn't use '|'; file already in use.";
        case 3048: return "Can't open any more databases.";
        case 3049:
            return "Can't open database '|'. It may not be a database that your application recognizes, or the "
                   "file may be corrupt.";
        case 3050: return "Couldn't lock file.";
        case 3065: return "Cannot execute a select query.";
        case 3061: return "Too few parameters. Expected |.";
        case 3070: return "The database engine does not recognize '|' as a valid field name or expression.";
        case 3073: return "Operation must use an updatable query.";
        case 3075: return "Syntax error (missing operator) in query expression '|'.";
        case 3077: return "Syntax error (missing operator) in expression.";
        case 3078:
            return "The database engine cannot find the input table or query '|'. Make sure it exists and that its "
                   "name is spelled correctly.";
        case 3125:
            return "'|' isn't a valid name. Make sure that it doesn't include invalid characters or punctuation and "
                   "that it isn't too long.";
        case 3129: return "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";
        case 3142: return "Characters found after end of SQL statement.";
        case 3159: return "Not a valid bookmark.";
        case 3163:
            return "The field is too small to accept the amount of data you attempted to add. Try inserting or "
                   "pasting less data.";
        case 3167: return "Record is deleted.";
        // The marks need not stand in the order of the arguments: here, as in 3260, the machine is
        // the first argument and the user the second. A caller that passes the user first gets the
        // two swapped in the message.
        case 3186: return "Couldn't save; currently locked by user '|2' on machine '|1'.";
        case 3197:
            return "The database engine stopped the process because you and another user are attempting to change "
                   "the same data at the same time.";
        case 3204: return "Database already exists.";
        case 3219: return "Invalid operation.";
        case 3251: return "Operation is not supported for this type of object.";
        case 3260: return "Couldn't update; currently locked by user '|2' on machine '|1'.";
        // Unlike 3186 and 3260, the table comes first here, then the user, then the machine.
        case 3262: return "Couldn't lock table '|1'; currently in use by user '|2' on machine '|3'.";
        case 3265: return "Item not found in this collection.";
        case 3314:
            return "The field '|' cannot contain a Null value because the Required property for this field is set "
                   "to True. Enter a value in this field.";
        case 3315: return "Field '|' cannot be a zero-length string.";
        case 3059: return "The query was stopped.";
        case 3712: return "The query took too long and was stopped.";
        case 3713: return "The query made a value larger than a query may make and was stopped.";
        case 3714: return "The query returned more rows than the window can hold and was stopped.";
        case 3715: return "The query is longer than |1 characters, the most a query may be, and was not run.";
        case 3720:
            return "The connection to the server broke as the changes were saved, and whether the server saved them "
                   "is not known: look for them before entering them again.";
        case 3420: return "Object invalid or no longer set.";
        case 3421: return "Data type conversion error.";
        case 3800: return "'|' is not an index in this table.";
        // Null means "no text here" and sends ErrorText to the runtime's own texts.
        default: return nullptr;
    }
}

// Decides where a name starts and ends inside a longer text. The dot counts as part of a name, so
// "main.sqlite_master" is taken as one run and replaced whole. The cast is needed because isalnum
// is undefined for negative values, which a plain char can hold for bytes above 127.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '~' || c == '.';
}

// A name of the engine's own: SQLite's tables (sqlite_master …), the layer's catalogue tables (~pos_…),
// its functions and schemas on a server (pos_like, pos_fn.…, pos_meta.…), a server's row key (~rowid).
bool IsEngineName(std::string_view name) {
    std::string low;
    for (char c : name) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Tests each part between dots, so a schema before the name does not hide it:
    // "main.sqlite_master" gives "main", then "sqlite_master", which matches. With no dot left,
    // min turns npos into the length, the last part runs to the end, and the next start lies past
    // the length, which ends the loop. An empty name gives one empty part and false.
    for (size_t at = 0; at <= low.size();) {
        const size_t dot = std::min(low.find('.', at), low.size());
        const std::string_view part = std::string_view(low).substr(at, dot - at);
        // Only the start of a part counts: "pos_like" matches, "my_pos_like" and "position" do
        // not. A user's own table whose name starts with "pos_" matches too.
        for (std::string_view own : {"sqlite_", "~pos", "pos_", "~rowid", "~rowkey"})
            if (part.substr(0, own.size()) == own) return true;
        at = dot + 1;
    }
    return false;
}

// An argument as a message shows it: every name of the engine's own put in the user's words.
std::string InUsersWords(std::string_view arg) {
    std::string out;
    for (size_t i = 0; i < arg.size();) {
        if (!IsNameChar(arg[i])) {
            out += arg[i++];
            continue;
        }
        // The character at i is already known to belong to a name, so the run has at least one
        // character and the outer loop moves on.
        size_t end = i;
        while (end < arg.size() && IsNameChar(arg[end])) ++end;
        const std::string_view name = arg.substr(i, end - i);
        // The whole run is swapped, schema included: "no such table: main.sqlite_master" becomes
        // "no such table: the database's own records".
        out += IsEngineName(name) ? std::string_view("the database's own records") : name;
        i = end;
    }
    return out;
}

}  // namespace

std::string ErrorText(int number, std::string_view a1, std::string_view a2, std::string_view a3) {
    const char* t = Template(number);
    // The arguments are dropped on this path; only the number reaches the runtime's text.
    if (!t) return rt::RuntimeError::ErrorText(number);
    // A table of the engine's own, refused to a statement (a SELECT … INTO reaches them to make its table).
    if (number == err::kUnknownTable && IsEngineName(a1))
        return "The query reaches the database's own records, which no query may use (a SELECT ... INTO would "
               "make a table).";
    // Only the texts a statement's failure carries (the engine's own message, a name or an expression
    // of the statement): a path, a user or a machine is named as it is.
    std::string w1, w2, w3;
    if (number == err::kReserved || number == err::kUnknownName || number == err::kSyntaxInQuery ||
        number == err::kSyntaxInCriteria || number == err::kUnknownTable) {
        w1 = InUsersWords(a1);
        w2 = InUsersWords(a2);
        w3 = InUsersWords(a3);
        // The views now point into w1 to w3, which are therefore declared outside this block: they
        // must live until the loop below has copied them.
        a1 = w1;
        a2 = w2;
        a3 = w3;
    }
    std::string out;
    // Walks the template only, so a '|' inside an argument is copied as it is and not filled in
    // again. With 3260, "PC1" and "Ann" the result is "Couldn't update; currently locked by user
    // 'Ann' on machine 'PC1'." An argument left out is empty and leaves the quotes with nothing
    // between them.
    for (const char* p = t; *p; ++p) {
        if (*p != '|') {
            out += *p;
            continue;
        }
        std::string_view arg = a1;
        // Reading p[1] is within bounds even when '|' ends the text, since it is then the
        // terminating zero. The digit is skipped so that it does not show in the message.
        if (p[1] >= '1' && p[1] <= '3') {
            arg = p[1] == '1' ? a1 : p[1] == '2' ? a2 : a3;
            ++p;
        }
        out += arg;
    }
    return out;
}

// Throws for an unlisted number as well, with the runtime's text.
void Fail(int number, std::string_view a1, std::string_view a2, std::string_view a3) {
    throw rt::RuntimeError(number, ErrorText(number, a1, a2, a3));
}

// Covers the numbers of IsWaitedLockError and 3262. Other texts that speak of something in use or
// locked, such as 3008, 3045 and 3050, give false.
bool IsLockError(int number) {
    return number == err::kSaveLocked || number == err::kChangeConflict || number == err::kUpdateLocked ||
           number == err::kTableLocked;
}

// Shares no number with the lock tests, so a retry loop that should cover both has to ask both. A
// connection broken during a commit (3720) gives false, since running the work again could save it
// twice.
bool IsConnectionLost(int number) { return number == err::kDiskError; }

// A number added here belongs in IsLockError too, or the two tests stop agreeing on what a lock
// conflict is.
bool IsWaitedLockError(int number) {
    return number == err::kSaveLocked || number == err::kChangeConflict || number == err::kUpdateLocked;
}

}  // namespace db
