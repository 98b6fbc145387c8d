// The functions of translated SQL on a database server, in schema pos_fn: the same values and errors as
// sql_functions.cpp gives on SQLite. Errors are SQLSTATEs P0005, P0006, P0011, P0013 and P0094, which the
// layer turns into 5, 6, 11, 13 and 94. Text results are citext, so that computed text compares ignoring
// case as the columns do. The clock functions take the time the layer binds with the statement.
//
// Each function is written once for its own types (text, double precision, timestamp); where the dialect
// takes any value in a place, overloads for the other types convert the value as the dialect does (a
// number shown as text, numeric text read as a number, a date text or serial read as a date).
#include "platform/db/pg_functions.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/create.h"
#include "platform/db/db_errors.h"
#include "platform/db/internal.h"
#include "platform/db/pg_backend.h"

namespace db::detail {

namespace {

// Helpers and the functions that decide by the type of a value. Statements are separated by ";;" lines.
const char* const kPgFnBase = R"SQL(
CREATE SCHEMA pos_fn
;;
CREATE TABLE pos_meta.functions (version integer NOT NULL)
;;
CREATE FUNCTION pos_fn.fail(n integer) RETURNS void LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RAISE EXCEPTION '%', CASE n WHEN 5 THEN 'Invalid procedure call or argument' WHEN 6 THEN 'Overflow'
                         WHEN 11 THEN 'Division by zero' WHEN 13 THEN 'Type mismatch'
                         ELSE 'Invalid use of Null' END
    USING ERRCODE = 'P00' || lpad(n::text, 2, '0');
END $f$
;;
CREATE FUNCTION pos_fn.isnum(t text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
  SELECT t ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$'
$f$
;;
CREATE FUNCTION pos_fn.isiso(t text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF t !~ '^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$' THEN RETURN false; END IF;
  PERFORM t::timestamp;
  RETURN true;
EXCEPTION WHEN others THEN RETURN false;
END $f$
;;
CREATE FUNCTION pos_fn.n(t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  IF NOT pos_fn.isnum(t) THEN PERFORM pos_fn.fail(13); END IF;
  RETURN btrim(t)::double precision;
END $f$
;;
CREATE FUNCTION pos_fn.need(v double precision) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF v IS NULL THEN PERFORM pos_fn.fail(94); END IF;
  RETURN v;
END $f$
;;
CREATE FUNCTION pos_fn.round_even(v numeric, places integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN abs(v - trunc(v, places)) * power(10::numeric, places) = 0.5
                   AND mod(trunc(v, places) * power(10::numeric, places), 2) = 0 THEN trunc(v, places)
              ELSE round(v, places) END
$f$
;;
CREATE FUNCTION pos_fn.round_places(p double precision) RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE n bigint := pos_fn.whole(coalesce(p, 0));
BEGIN
  IF n < 0 OR n > 22 THEN PERFORM pos_fn.fail(5); END IF;
  RETURN n;
END $f$
;;
CREATE FUNCTION pos_fn.whole(v double precision, lo double precision DEFAULT -9.2e18,
                             hi double precision DEFAULT 9.2e18) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE r numeric;
BEGIN
  IF v IS NULL THEN PERFORM pos_fn.fail(94); END IF;
  IF v = 'NaN' OR v = 'Infinity' OR v = '-Infinity' THEN PERFORM pos_fn.fail(6); END IF;
  r := pos_fn.round_even(v::numeric, 0);
  IF r < lo OR r > hi THEN PERFORM pos_fn.fail(6); END IF;
  RETURN r::bigint;
END $f$
;;
CREATE FUNCTION pos_fn.year4(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN length(t) > 2 THEN t::integer WHEN t::integer < 30 THEN 2000 + t::integer
              ELSE 1900 + t::integer END
$f$
;;
CREATE FUNCTION pos_fn.parsedate(t text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  s text := btrim(t); rest text; m text[]; y integer; mo integer; dd integer; h integer := 0; mi integer := 0;
  se integer := 0; k integer;
  names text[] := ARRAY['JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'];
BEGIN
  m := regexp_match(s, '^(.*?)\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$');
  IF m IS NOT NULL THEN
    rest := m[1]; h := m[2]::integer; mi := m[3]::integer; se := coalesce(m[4], '0')::integer;
    IF m[5] IS NOT NULL THEN
      IF h < 1 OR h > 12 THEN RETURN NULL; END IF;
      IF upper(m[5]) = 'PM' AND h < 12 THEN h := h + 12; ELSIF upper(m[5]) = 'AM' AND h = 12 THEN h := 0; END IF;
    END IF;
    IF h > 23 OR mi > 59 OR se > 59 THEN RETURN NULL; END IF;
  ELSE
    rest := s;
  END IF;
  IF rest = '' THEN
    IF m IS NULL THEN RETURN NULL; END IF;
    y := 1899; mo := 12; dd := 30;
  ELSE
    m := regexp_match(rest, '^(\d{4})-(\d{1,2})-(\d{1,2})$');
    IF m IS NOT NULL THEN
      y := m[1]::integer; mo := m[2]::integer; dd := m[3]::integer;
    ELSE
      m := regexp_match(rest, '^(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})$');
      IF m IS NOT NULL THEN
        mo := m[1]::integer; dd := m[3]::integer; y := pos_fn.year4(m[4]);
        IF mo > 12 AND dd <= 12 THEN k := mo; mo := dd; dd := k; END IF;
      ELSE
        m := regexp_match(upper(rest), '^([A-Z]{3})[A-Z]*\.?\s+(\d{1,2}),?\s+(\d{4}|\d{2})$');
        IF m IS NOT NULL THEN
          mo := array_position(names, m[1]); dd := m[2]::integer; y := pos_fn.year4(m[3]);
        ELSE
          m := regexp_match(upper(rest), '^(\d{1,2})[-\s]([A-Z]{3})[A-Z]*[-\s](\d{4}|\d{2})$');
          IF m IS NULL THEN RETURN NULL; END IF;
          dd := m[1]::integer; mo := array_position(names, m[2]); y := pos_fn.year4(m[3]);
        END IF;
      END IF;
    END IF;
  END IF;
  IF mo IS NULL OR y < 100 OR y > 9999 THEN RETURN NULL; END IF;
  RETURN make_timestamp(y, mo, dd, h, mi, se);
EXCEPTION WHEN others THEN RETURN NULL;
END $f$
;;
CREATE FUNCTION pos_fn.d(t text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE r timestamp;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  IF pos_fn.isiso(t) THEN RETURN t::timestamp; END IF;
  r := pos_fn.parsedate(t);
  IF r IS NULL THEN PERFORM pos_fn.fail(13); END IF;
  RETURN r;
END $f$
;;
CREATE FUNCTION pos_fn.ts(v double precision) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE r timestamp;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF v < -657434 OR v >= 2958466 THEN PERFORM pos_fn.fail(5); END IF;  -- 1 Jan 100 to 31 Dec 9999
  r := timestamp '1899-12-30' + make_interval(secs => round(v * 86400));
  RETURN r;
END $f$
;;
CREATE FUNCTION pos_fn.serial(d timestamp) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
  SELECT extract(epoch FROM (d - timestamp '1899-12-30'))::double precision / 86400
$f$
;;
CREATE FUNCTION pos_fn.iso(d timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN d = date_trunc('day', d) THEN to_char(d, 'YYYY-MM-DD') ELSE to_char(d, 'YYYY-MM-DD HH24:MI:SS') END
$f$
;;
CREATE FUNCTION pos_fn.pos_cstr(t text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$ SELECT t::public.citext $f$
;;
CREATE FUNCTION pos_fn.pos_cstr(v double precision) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT (v::numeric)::text::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_cstr(d timestamp) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.iso(d)::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_concat(VARIADIC parts text[]) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM unnest(parts) p WHERE p IS NOT NULL)
              THEN array_to_string(parts, '')::public.citext END
$f$
;;
CREATE FUNCTION pos_fn.day_range(d timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF d < timestamp '0100-01-01' OR d >= timestamp '10000-01-01' THEN PERFORM pos_fn.fail(5); END IF;
  RETURN d;
END $f$
;;
CREATE FUNCTION pos_fn.plus_days(d timestamp, n double precision) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RETURN pos_fn.ts(pos_fn.serial(d) + n);
END $f$
;;
CREATE FUNCTION pos_fn.pos_add(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $f$ SELECT a + b $f$
;;
CREATE FUNCTION pos_fn.pos_add(a timestamp, b double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn.plus_days(a, b) $f$
;;
CREATE FUNCTION pos_fn.pos_add(a double precision, b timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn.plus_days(b, a) $f$
;;
CREATE FUNCTION pos_fn.pos_add(a timestamp, b timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn.ts(pos_fn.serial(a) + pos_fn.serial(b)) $f$
;;
CREATE FUNCTION pos_fn.pos_add(a text, b text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pos_fn.isiso(a) AND pos_fn.isiso(b) THEN pos_fn.iso(pos_fn.pos_add(a::timestamp, b::timestamp))
              ELSE (a || b) END::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_add(a text, b double precision) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pos_fn.isiso(a) THEN pos_fn.iso(pos_fn.plus_days(a::timestamp, b))
              ELSE pos_fn.pos_cstr(pos_fn.n(a) + b) END::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_add(a double precision, b text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_add(b, a)
$f$
;;
CREATE FUNCTION pos_fn.pos_add(a timestamp, b text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF NOT pos_fn.isiso(b) THEN PERFORM pos_fn.fail(13); END IF;
  RETURN pos_fn.pos_add(a, b::timestamp);
END $f$
;;
CREATE FUNCTION pos_fn.pos_add(a text, b timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_add(b, a)
$f$
;;
CREATE FUNCTION pos_fn.pos_sub(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $f$ SELECT a - b $f$
;;
CREATE FUNCTION pos_fn.pos_sub(a timestamp, b double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn.plus_days(a, -b) $f$
;;
CREATE FUNCTION pos_fn.pos_sub(a timestamp, b timestamp) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn.serial(a) - pos_fn.serial(b) $f$
;;
CREATE FUNCTION pos_fn.pos_sub(a text, b text) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pos_fn.isiso(a) AND pos_fn.isiso(b) THEN pos_fn.pos_sub(a::timestamp, b::timestamp)
              ELSE pos_fn.n(a) - pos_fn.n(b) END
$f$
;;
CREATE FUNCTION pos_fn.pos_sub(a text, b double precision) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pos_fn.isiso(a) THEN pos_fn.iso(pos_fn.plus_days(a::timestamp, -b))
              ELSE pos_fn.pos_cstr(pos_fn.n(a) - b) END::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_sub(a double precision, b text) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
  SELECT a - pos_fn.n(b)
$f$
;;
CREATE FUNCTION pos_fn.pos_sub(a timestamp, b text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF NOT pos_fn.isiso(b) THEN PERFORM pos_fn.fail(13); END IF;
  RETURN pos_fn.pos_sub(a, b::timestamp);
END $f$
;;
CREATE FUNCTION pos_fn.pos_sub(a text, b timestamp) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF NOT pos_fn.isiso(a) THEN PERFORM pos_fn.fail(13); END IF;
  RETURN pos_fn.pos_sub(a::timestamp, b);
END $f$
;;
CREATE FUNCTION pos_fn.like_regex(p text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE out text := '^'; i integer := 1; c text; close integer; body text; j integer; lo text; hi text;
BEGIN
  WHILE i <= length(p) LOOP
    c := substr(p, i, 1);
    IF c = '*' THEN out := out || '.*';
    ELSIF c = '?' THEN out := out || '.';
    ELSIF c = '#' THEN out := out || '[0-9]';
    ELSIF c = '[' THEN
      close := strpos(substr(p, i + 1), ']');
      IF close = 0 THEN PERFORM pos_fn.fail(5); END IF;
      body := substr(p, i + 1, close - 1);
      i := i + close;
      IF body = '' THEN out := out || '(?!)'; i := i + 1; CONTINUE; END IF;
      IF body = '!' THEN out := out || '.'; i := i + 1; CONTINUE; END IF;
      out := out || '[';
      j := 1;
      IF substr(body, 1, 1) = '!' THEN out := out || '^'; j := 2; END IF;
      WHILE j <= length(body) LOOP
        lo := substr(body, j, 1);
        IF j + 2 <= length(body) AND substr(body, j + 1, 1) = '-' THEN
          hi := substr(body, j + 2, 1);
          IF hi < lo COLLATE "C" THEN PERFORM pos_fn.fail(5); END IF;
          out := out || '\x' || to_hex(ascii(lo)) || '-\x' || to_hex(ascii(hi));
          j := j + 3;
        ELSE
          out := out || '\x' || to_hex(ascii(lo));
          j := j + 1;
        END IF;
      END LOOP;
      out := out || ']';
    ELSE
      out := out || '\x' || to_hex(ascii(c));
    END IF;
    i := i + 1;
  END LOOP;
  RETURN out || '$';
END $f$
;;
-- The pattern as written, matched ignoring case: a letter in either case, a class's ranges as written with
-- each character's other case.
CREATE FUNCTION pos_fn.pos_like(v text, p text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
  SELECT (v COLLATE "und-x-icu") ~* pos_fn.like_regex(p)
$f$
;;
CREATE FUNCTION pos_fn.pos_like(v double precision, p text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_like(pos_fn.pos_cstr(v)::text, p)
$f$
;;
CREATE FUNCTION pos_fn.pos_like(v timestamp, p text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_like(pos_fn.pos_cstr(v)::text, p)
$f$
;;
CREATE FUNCTION pos_fn.chr1252(code bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN code BETWEEN 128 AND 159
              THEN substr(E'\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178',
                          (code - 127)::integer, 1)
              ELSE chr(code::integer) END
$f$
;;
CREATE FUNCTION pos_fn.fmt_num(v double precision, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  sections text[] := string_to_array(mask, ';'); sect text; neg boolean := v < 0; first integer; last integer;
  prefix text; core text; suffix text; ip text; dp text := ''; mind integer; maxd integer; minint integer;
  grouped boolean; x numeric; whole text; frac text; out text;
BEGIN
  IF mask IS NULL OR mask = '' THEN RETURN pos_fn.pos_cstr(v); END IF;
  sect := sections[1];
  IF neg AND array_length(sections, 1) > 1 THEN sect := sections[2]; END IF;
  first := (SELECT min(p) FROM unnest(ARRAY[strpos(sect, '#'), strpos(sect, '0')]) p WHERE p > 0);
  IF first IS NULL THEN RETURN sect; END IF;
  last := length(sect) + 1 - (SELECT min(p) FROM unnest(ARRAY[strpos(reverse(sect), '#'), strpos(reverse(sect), '0')]) p WHERE p > 0);
  prefix := substr(sect, 1, first - 1); core := substr(sect, first, last - first + 1); suffix := substr(sect, last + 1);
  x := abs(v)::numeric;
  IF strpos(sect, '%') > 0 THEN x := x * 100; END IF;
  IF strpos(core, '.') > 0 THEN ip := split_part(core, '.', 1); dp := split_part(core, '.', 2);
  ELSE ip := core; END IF;
  mind := length(dp) - length(replace(dp, '0', ''));
  maxd := length(dp) - length(replace(replace(dp, '0', ''), '#', ''));
  minint := length(ip) - length(replace(ip, '0', ''));
  grouped := strpos(ip, ',') > 0;
  x := round(x, maxd);
  whole := trunc(x)::text;
  IF whole = '0' AND minint = 0 THEN whole := ''; END IF;
  whole := lpad(whole, greatest(minint, length(whole)), '0');
  IF grouped THEN
    whole := reverse(regexp_replace(reverse(whole), '(\d{3})(?=\d)', '\1,', 'g'));
  END IF;
  frac := CASE WHEN maxd > 0 THEN substr(to_char(x - trunc(x), 'FM0.' || repeat('0', maxd)), 3) ELSE '' END;
  WHILE length(frac) > mind AND right(frac, 1) = '0' LOOP frac := left(frac, -1); END LOOP;
  out := prefix || whole || CASE WHEN strpos(core, '.') > 0 AND (frac <> '' OR mind = 0 AND maxd = 0) THEN '.' || frac
                                ELSE '' END || suffix;
  IF neg AND (array_length(sections, 1) IS NULL OR array_length(sections, 1) < 2) AND x <> 0 THEN out := '-' || out; END IF;
  RETURN out;
END $f$
;;
CREATE FUNCTION pos_fn.fmt_date(d timestamp, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE out text := ''; i integer := 1; rest text; tok text;
  toks text[] := ARRAY['yyyy','yy','mmmm','mmm','mm','m','dddd','ddd','dd','d','hh','h','nn','n','ss','s','AM/PM'];
  pats text[] := ARRAY['YYYY','YY','FMMonth','Mon','MM','FMMM','FMDay','Dy','DD','FMDD','HH24','FMHH24','MI','FMMI','SS','FMSS','AM'];
  k integer; found boolean;
BEGIN
  IF mask IS NULL OR mask = '' THEN RETURN pos_fn.iso(d); END IF;
  WHILE i <= length(mask) LOOP
    rest := substr(mask, i);
    found := false;
    FOR k IN 1 .. array_length(toks, 1) LOOP
      tok := toks[k];
      IF lower(left(rest, length(tok))) = lower(tok) THEN
        out := out || to_char(d, pats[k]);
        i := i + length(tok);
        found := true;
        EXIT;
      END IF;
    END LOOP;
    IF NOT found THEN out := out || substr(mask, i, 1); i := i + 1; END IF;
  END LOOP;
  RETURN out;
END $f$
;;
CREATE FUNCTION pos_fn.pos_format(v double precision) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_cstr(v)
$f$
;;
CREATE FUNCTION pos_fn.pos_format(v timestamp) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.pos_cstr(v)
$f$
;;
CREATE FUNCTION pos_fn.pos_format(v text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT v::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_format(v double precision, mask text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.fmt_num(v, mask)::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_format(v timestamp, mask text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT pos_fn.fmt_date(v, mask)::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_format(v text, mask text) RETURNS public.citext LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pos_fn.isiso(v) THEN pos_fn.fmt_date(v::timestamp, mask)
              WHEN pos_fn.isnum(v) THEN pos_fn.fmt_num(pos_fn.n(v), mask) ELSE v END::public.citext
$f$
;;
CREATE FUNCTION pos_fn.pos_val(v double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$
;;
CREATE FUNCTION pos_fn.pos_val(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN t IS NOT NULL THEN
    coalesce((regexp_match(regexp_replace(t, '[ \t\r\n]', '', 'g'),
                           '^([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)'))[1], '0')::double precision END
$f$
;;
CREATE FUNCTION pos_fn.pos_isnumeric(v double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN v IS NULL THEN 0 ELSE -1 END
$f$
;;
CREATE FUNCTION pos_fn.pos_isnumeric(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN t IS NOT NULL AND pos_fn.isnum(t) THEN -1 ELSE 0 END
$f$
;;
CREATE FUNCTION pos_fn.pos_isnumeric(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT 0 $f$
;;
CREATE FUNCTION pos_fn.pos_isdate(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN t IS NOT NULL AND (pos_fn.isiso(t) OR pos_fn.parsedate(t) IS NOT NULL) THEN -1 ELSE 0 END
$f$
;;
CREATE FUNCTION pos_fn.pos_isdate(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN d IS NULL THEN 0 ELSE -1 END
$f$
;;
CREATE FUNCTION pos_fn.pos_isdate(v double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT 0 $f$
;;
CREATE FUNCTION pos_fn.pos_cbool(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN t IS NULL THEN NULL WHEN upper(btrim(t)) = 'TRUE' THEN -1 WHEN upper(btrim(t)) = 'FALSE' THEN 0
              WHEN pos_fn.n(t) <> 0 THEN -1 ELSE 0 END
$f$
;;
CREATE FUNCTION pos_fn.pos_cbool(v double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN v <> 0 THEN -1 WHEN v = 0 THEN 0 END
$f$
;;
CREATE FUNCTION pos_fn.keep_first(s anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
  LANGUAGE sql IMMUTABLE AS $f$ SELECT CASE WHEN s IS NULL THEN ARRAY[v] ELSE s END $f$
;;
CREATE FUNCTION pos_fn.keep_last(s anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
  LANGUAGE sql IMMUTABLE AS $f$ SELECT ARRAY[v] $f$
;;
CREATE FUNCTION pos_fn.kept(s anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $f$ SELECT s[1] $f$
;;
CREATE AGGREGATE pos_fn.pos_first(anycompatible) (SFUNC = pos_fn.keep_first, STYPE = anycompatiblearray,
                                                   FINALFUNC = pos_fn.kept)
;;
CREATE AGGREGATE pos_fn.pos_last(anycompatible) (SFUNC = pos_fn.keep_last, STYPE = anycompatiblearray,
                                                  FINALFUNC = pos_fn.kept)
)SQL";

// The functions with their own types: a letter a parameter (T text, N number, D date), what they give,
// and their body (PL/pgSQL over $1, $2 …, or one SELECT of plain SQL). Overloads with the other types of
// each place are made from them.
struct PgFnDef {
    // The name within pos_fn, without the schema. Several rows may share a name as long as their
    // places differ, as the two pos_mid rows do; the server picks among them, and among the
    // overloads made from them, by the types of the arguments.
    const char* name;
    // One letter for each argument, so the length of the string is the number of arguments, and
    // the letter at index 0 describes $1. PlaceOf reads T and N by name and takes anything else as
    // a date, so a mistyped letter raises no error here but lays a function with a timestamp in
    // that place.
    const char* params;
    // Copied as it stands after RETURNS, for the function itself and for every overload made from
    // it, so the result type does not depend on the types a caller passes. public.citext carries
    // its schema, which makes the definition independent of the search path of the connection that
    // lays it.
    const char* returns;
    // The first word decides how AddFunction uses the body: SELECT makes a plain SQL function,
    // DECLARE a PL/pgSQL block that brings its own BEGIN and END, and anything else is put between
    // BEGIN and END. Initial values after DECLARE are computed before the body's own Null test, so
    // pos_left(NULL, 3) gives Null, but pos_left(NULL, NULL) fails with 94, raised by
    // pos_fn.whole. A body must not contain $f$, the mark that quotes it.
    const char* body;
};

// Numbers that must be whole go through pos_fn.whole, which rounds a half to the even neighbour
// before it checks the range: pos_cint(2.5) gives 2, while pos_cint(32767.5) rounds to 32768 and
// fails with 6. pos_hex shows small negatives in 16 bits and the rest in 32: -1 becomes 65535,
// FFFF, and -32769 becomes 4294934527, FFFF7FFF. pos_instr(3, 'abcabc', 'B') searches 'CABC',
// finds 3 and gives 3 + 3 - 1 = 5. pos_weekdayname counts from 2 January 2000, a Sunday, so day 1
// with first day 1 is Sunday.
constexpr PgFnDef kPgFnTable[] = {
    {"pos_div", "NN", "double precision",
     "IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; IF $2 = 0 THEN PERFORM pos_fn.fail(11); END IF; "
     "RETURN $1 / $2;"},
    {"pos_idiv", "NN", "bigint",
     "DECLARE x bigint; y bigint; BEGIN IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; "
     "x := pos_fn.whole($1, -2147483648, 2147483647); y := pos_fn.whole($2, -2147483648, 2147483647); "
     "IF y = 0 THEN PERFORM pos_fn.fail(11); END IF; RETURN trunc(x::numeric / y)::bigint; END"},
    {"pos_mod", "NN", "bigint",
     "DECLARE x bigint; y bigint; BEGIN IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; "
     "x := pos_fn.whole($1, -2147483648, 2147483647); y := pos_fn.whole($2, -2147483648, 2147483647); "
     "IF y = 0 THEN PERFORM pos_fn.fail(11); END IF; RETURN mod(x, y); END"},
    {"pos_pow", "NN", "double precision",
     "IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; "
     "IF $1 < 0 AND $2 <> trunc($2) THEN PERFORM pos_fn.fail(5); END IF; RETURN power($1, $2); "
     "EXCEPTION WHEN numeric_value_out_of_range THEN PERFORM pos_fn.fail(6); RETURN NULL;"},
    {"pos_left", "TN", "public.citext",
     "DECLARE n bigint := pos_fn.whole($2); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF n < 0 THEN PERFORM pos_fn.fail(5); END IF; RETURN left($1, least(n, 2147483647)::integer); END"},
    {"pos_right", "TN", "public.citext",
     "DECLARE n bigint := pos_fn.whole($2); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF n < 0 THEN PERFORM pos_fn.fail(5); END IF; RETURN right($1, least(n, 2147483647)::integer); END"},
    {"pos_mid", "TN", "public.citext",
     "DECLARE s bigint := pos_fn.whole($2); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF s < 1 THEN PERFORM pos_fn.fail(5); END IF; RETURN substr($1, least(s, 2147483647)::integer); END"},
    {"pos_mid", "TNN", "public.citext",
     "DECLARE s bigint := pos_fn.whole($2); n bigint; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF $3 IS NULL THEN RETURN pos_fn.pos_mid($1, $2); END IF; n := pos_fn.whole($3); "
     "IF s < 1 OR n < 0 THEN PERFORM pos_fn.fail(5); END IF; "
     "RETURN substr($1, least(s, 2147483647)::integer, least(n, 2147483647)::integer); END"},
    {"pos_len", "T", "bigint", "RETURN length($1);"},
    {"pos_ucase", "T", "public.citext", "RETURN upper($1 COLLATE \"und-x-icu\");"},
    {"pos_lcase", "T", "public.citext", "RETURN lower($1 COLLATE \"und-x-icu\");"},
    {"pos_trim", "T", "public.citext", "RETURN btrim($1, ' ');"},
    {"pos_ltrim", "T", "public.citext", "RETURN ltrim($1, ' ');"},
    {"pos_rtrim", "T", "public.citext", "RETURN rtrim($1, ' ');"},
    {"pos_space", "N", "public.citext",
     "DECLARE n bigint := pos_fn.whole($1); BEGIN IF n < 0 THEN PERFORM pos_fn.fail(5); END IF; "
     "RETURN repeat(' ', n::integer); END"},
    {"pos_string", "NT", "public.citext",
     "DECLARE n bigint := pos_fn.whole($1); BEGIN IF $2 IS NULL THEN RETURN NULL; END IF; "
     "IF n < 0 OR $2 = '' THEN PERFORM pos_fn.fail(5); END IF; RETURN repeat(left($2, 1), n::integer); END"},
    {"pos_string", "NN", "public.citext",
     "DECLARE n bigint := pos_fn.whole($1); BEGIN IF $2 IS NULL THEN RETURN NULL; END IF; "
     "RETURN repeat(pos_fn.pos_chr($2), n::integer); END"},
    {"pos_replace", "TTT", "public.citext",
     "IF $1 IS NULL THEN RETURN NULL; END IF; IF $2 IS NULL OR $3 IS NULL THEN PERFORM pos_fn.fail(94); END IF; "
     "IF $2 = '' THEN RETURN $1; END IF; RETURN replace($1, $2, $3);"},
    {"pos_instr", "TT", "bigint", "RETURN pos_fn.pos_instr(1, $1, $2);"},
    {"pos_instr", "NTT", "bigint",
     "DECLARE s bigint := pos_fn.whole($1); p integer; BEGIN IF $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF; "
     "IF s < 1 THEN PERFORM pos_fn.fail(5); END IF; IF s > length($2) THEN RETURN 0; END IF; "
     "IF $3 = '' THEN RETURN s; END IF; "
     "p := strpos(substr(upper($2 COLLATE \"und-x-icu\"), s::integer), upper($3 COLLATE \"und-x-icu\")); "
     "RETURN CASE WHEN p = 0 THEN 0 ELSE p + s - 1 END; END"},
    {"pos_strcomp", "TT", "integer", "RETURN pos_fn.pos_strcomp($1, $2, 1);"},
    {"pos_strcomp", "TTN", "integer",
     "DECLARE x text := $1; y text := $2; BEGIN IF x IS NULL OR y IS NULL THEN RETURN NULL; END IF; "
     "IF $3 IS NULL OR pos_fn.whole($3) <> 0 THEN x := upper(x COLLATE \"und-x-icu\"); "
     "y := upper(y COLLATE \"und-x-icu\"); END IF; "
     "RETURN CASE WHEN x COLLATE \"C\" < y COLLATE \"C\" THEN -1 WHEN x = y THEN 0 ELSE 1 END; END"},
    {"pos_strreverse", "T", "public.citext", "RETURN reverse($1);"},
    {"pos_chr", "N", "public.citext",
     "DECLARE c bigint; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; c := pos_fn.whole($1); "
     "IF c < 0 OR c > 255 THEN PERFORM pos_fn.fail(5); END IF; "
     "IF c = 0 THEN RETURN NULL; END IF; RETURN pos_fn.chr1252(c); END"},
    {"pos_asc", "T", "integer",
     "DECLARE c text; k integer; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF $1 = '' THEN PERFORM pos_fn.fail(5); END IF; c := left($1, 1); "
     "IF ascii(c) < 128 OR ascii(c) BETWEEN 160 AND 255 THEN RETURN ascii(c); END IF; "
     "FOR k IN 128 .. 159 LOOP IF pos_fn.chr1252(k) = c THEN RETURN k; END IF; END LOOP; RETURN 63; END"},
    {"pos_str", "N", "public.citext",
     "IF $1 IS NULL THEN RETURN NULL; END IF; "
     "RETURN CASE WHEN $1 >= 0 THEN ' ' ELSE '' END || pos_fn.pos_cstr($1);"},
    {"pos_formatnumber", "N", "public.citext", "RETURN pos_fn.pos_formatnumber($1, 2);"},
    {"pos_formatnumber", "NN", "public.citext",
     "DECLARE d bigint := coalesce(pos_fn.whole($2), 2); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF d < 0 OR d > 15 THEN PERFORM pos_fn.fail(5); END IF; "
     "RETURN pos_fn.fmt_num($1, '#,##0' || CASE WHEN d > 0 THEN '.' || repeat('0', d::integer) ELSE '' END); END"},
    {"pos_formatcurrency", "N", "public.citext", "RETURN pos_fn.pos_formatcurrency($1, 2);"},
    {"pos_formatcurrency", "NN", "public.citext",
     "DECLARE d bigint := coalesce(pos_fn.whole($2), 2); m text; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF d < 0 OR d > 15 THEN PERFORM pos_fn.fail(5); END IF; "
     "m := '$#,##0' || CASE WHEN d > 0 THEN '.' || repeat('0', d::integer) ELSE '' END; "
     "RETURN pos_fn.fmt_num($1, m || ';(' || m || ')'); END"},
    {"pos_formatpercent", "N", "public.citext", "RETURN pos_fn.pos_formatpercent($1, 2);"},
    {"pos_formatpercent", "NN", "public.citext",
     "DECLARE d bigint := coalesce(pos_fn.whole($2), 2); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF d < 0 OR d > 15 THEN PERFORM pos_fn.fail(5); END IF; "
     "RETURN pos_fn.fmt_num($1, '#,##0' || CASE WHEN d > 0 THEN '.' || repeat('0', d::integer) ELSE '' END || '%'); "
     "END"},
    {"pos_monthname", "N", "public.citext", "RETURN pos_fn.pos_monthname($1, 0);"},
    {"pos_monthname", "NN", "public.citext",
     "DECLARE m bigint; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; m := pos_fn.whole($1); "
     "IF m < 1 OR m > 12 THEN PERFORM pos_fn.fail(5); END IF; "
     "RETURN to_char(make_date(2000, m::integer, 1), CASE WHEN coalesce($2, 0) <> 0 THEN 'Mon' ELSE 'FMMonth' END); "
     "END"},
    {"pos_weekdayname", "N", "public.citext", "RETURN pos_fn.pos_weekdayname($1, 0, 1);"},
    {"pos_weekdayname", "NN", "public.citext", "RETURN pos_fn.pos_weekdayname($1, $2, 1);"},
    {"pos_weekdayname", "NNN", "public.citext",
     "DECLARE d bigint; f bigint; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; d := pos_fn.whole($1); "
     "f := coalesce(pos_fn.whole($3), 1); IF d < 1 OR d > 7 OR f < 0 OR f > 7 THEN PERFORM pos_fn.fail(5); END IF; "
     "IF f = 0 THEN f := 1; END IF; "
     "RETURN to_char(make_date(2000, 1, 2 + ((d - 1 + f - 1) % 7)::integer), "
     "CASE WHEN coalesce($2, 0) <> 0 THEN 'Dy' ELSE 'FMDay' END); END"},
    {"pos_hex", "N", "public.citext",
     "DECLARE v bigint; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; v := pos_fn.whole($1, -2147483648, 2147483647); "
     "IF v < 0 THEN v := CASE WHEN v >= -32768 THEN v + 65536 ELSE v + 4294967296 END; END IF; "
     "RETURN upper(to_hex(v)); END"},
    {"pos_oct", "N", "public.citext",
     "DECLARE v bigint; o text := ''; BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "v := pos_fn.whole($1, -2147483648, 2147483647); "
     "IF v < 0 THEN v := CASE WHEN v >= -32768 THEN v + 65536 ELSE v + 4294967296 END; END IF; "
     "LOOP o := (v % 8)::text || o; v := v / 8; EXIT WHEN v = 0; END LOOP; RETURN o; END"},
    {"pos_ccur", "N", "double precision",
     "IF $1 IS NULL THEN RETURN NULL; END IF; IF abs($1) > 922337203685477 THEN PERFORM pos_fn.fail(6); END IF; "
     "RETURN pos_fn.round_even($1::numeric, 4)::double precision;"},
    {"pos_cdbl", "N", "double precision", "RETURN $1;"},
    {"pos_csng", "N", "double precision",
     "IF $1 IS NULL THEN RETURN NULL; END IF; IF abs($1) > 3.4028234663852886e38 THEN PERFORM pos_fn.fail(6); END IF; "
     "RETURN ($1::real)::numeric::double precision;"},
    {"pos_clng", "N", "bigint",
     "IF $1 IS NULL THEN RETURN NULL; END IF; RETURN pos_fn.whole($1, -2147483648, 2147483647);"},
    {"pos_cint", "N", "bigint", "IF $1 IS NULL THEN RETURN NULL; END IF; RETURN pos_fn.whole($1, -32768, 32767);"},
    {"pos_cbyte", "N", "bigint", "IF $1 IS NULL THEN RETURN NULL; END IF; RETURN pos_fn.whole($1, 0, 255);"},
    {"pos_cdate", "D", "timestamp", "RETURN $1;"},
    {"pos_int", "N", "double precision", "RETURN floor($1);"},
    {"pos_fix", "N", "double precision", "RETURN trunc($1);"},
    {"pos_abs", "N", "double precision", "RETURN abs($1);"},
    {"pos_sgn", "N", "integer", "RETURN sign($1)::integer;"},
    // Plain SQL, which the server writes into the statement that calls it (a report rounds every row); the
    // places (checked for a whole value as well, as on SQLite; none is 0) are read once a statement when
    // they are a constant.
    {"pos_round", "N", "double precision",
     "SELECT CASE WHEN $1 = trunc($1) THEN $1 ELSE pos_fn.round_even($1::numeric, 0)::double precision END"},
    {"pos_round", "NN", "double precision",
     "SELECT CASE WHEN $1 IS NULL THEN NULL "
     "WHEN $1 = trunc($1) THEN CASE WHEN pos_fn.round_places($2) >= 0 THEN $1 END "
     "ELSE pos_fn.round_even($1::numeric, pos_fn.round_places($2))::double precision END"},
    {"pos_sqr", "N", "double precision",
     "IF $1 IS NULL THEN RETURN NULL; END IF; IF $1 < 0 THEN PERFORM pos_fn.fail(5); END IF; RETURN sqrt($1);"},
    {"pos_date", "D", "timestamp", "RETURN date_trunc('day', $1);"},
    {"pos_now", "D", "timestamp", "RETURN $1;"},
    {"pos_time", "D", "timestamp", "RETURN timestamp '1899-12-30' + ($1 - date_trunc('day', $1));"},
    {"pos_year", "D", "integer", "RETURN extract(year FROM $1)::integer;"},
    {"pos_month", "D", "integer", "RETURN extract(month FROM $1)::integer;"},
    {"pos_day", "D", "integer", "RETURN extract(day FROM $1)::integer;"},
    {"pos_hour", "D", "integer", "RETURN extract(hour FROM $1)::integer;"},
    {"pos_minute", "D", "integer", "RETURN extract(minute FROM $1)::integer;"},
    {"pos_second", "D", "integer", "RETURN floor(extract(second FROM $1))::integer;"},
    {"pos_weekday", "D", "integer", "RETURN pos_fn.pos_weekday($1, 1);"},
    {"pos_weekday", "DN", "integer",
     "DECLARE f bigint := coalesce(pos_fn.whole($2), 1); BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
     "IF f < 0 OR f > 7 THEN PERFORM pos_fn.fail(5); END IF; IF f = 0 THEN f := 1; END IF; "
     "RETURN ((extract(dow FROM $1)::integer - (f - 1) + 7) % 7) + 1; END"},
    {"pos_datevalue", "D", "timestamp", "RETURN pos_fn.pos_date($1);"},
    {"pos_timevalue", "D", "timestamp", "RETURN pos_fn.pos_time($1);"},
    {"pos_dateserial", "NNN", "timestamp",
     "IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF; "
     "RETURN pos_fn.day_range(make_timestamp(pos_fn.whole($1, -32768, 32767)::integer, 1, 1, 0, 0, 0) + "
     "make_interval(months => pos_fn.whole($2, -2147483648, 2147483647)::integer - 1) + "
     "make_interval(days => pos_fn.whole($3, -2147483648, 2147483647)::integer - 1)); "
     "EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN PERFORM pos_fn.fail(5); RETURN NULL;"},
    {"pos_timeserial", "NNN", "timestamp",
     "IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF; "
     "RETURN timestamp '1899-12-30' + make_interval(hours => pos_fn.whole($1, -32768, 32767)::integer, "
     "mins => pos_fn.whole($2, -32768, 32767)::integer, secs => pos_fn.whole($3, -32768, 32767));"},
    {"pos_dateadd", "TND", "timestamp",
     "DECLARE n integer; BEGIN IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF; "
     "n := pos_fn.whole(trunc($2), -2147483648, 2147483647)::integer; "
     "RETURN pos_fn.day_range(CASE lower($1) WHEN 'yyyy' THEN $3 + make_interval(years => n) "
     "WHEN 'q' THEN $3 + make_interval(months => 3 * n) WHEN 'm' THEN $3 + make_interval(months => n) "
     "WHEN 'y' THEN $3 + make_interval(days => n) WHEN 'd' THEN $3 + make_interval(days => n) "
     "WHEN 'w' THEN $3 + make_interval(days => n) WHEN 'ww' THEN $3 + make_interval(weeks => n) "
     "WHEN 'h' THEN $3 + make_interval(hours => n) WHEN 'n' THEN $3 + make_interval(mins => n) "
     "WHEN 's' THEN $3 + make_interval(secs => n) END); END"},
    {"pos_datediff", "TDD", "bigint",
     "IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF; "
     "CASE lower($1) "
     "WHEN 'yyyy' THEN RETURN extract(year FROM $3) - extract(year FROM $2); "
     "WHEN 'q' THEN RETURN (extract(year FROM $3) * 4 + (extract(month FROM $3) - 1) / 3)::bigint - "
     "(extract(year FROM $2) * 4 + (extract(month FROM $2) - 1) / 3)::bigint; "
     "WHEN 'm' THEN RETURN (extract(year FROM $3) * 12 + extract(month FROM $3)) - "
     "(extract(year FROM $2) * 12 + extract(month FROM $2)); "
     "WHEN 'd', 'y' THEN RETURN (date_trunc('day', $3)::date - date_trunc('day', $2)::date); "
     "WHEN 'w' THEN RETURN trunc((date_trunc('day', $3)::date - date_trunc('day', $2)::date) / 7.0); "
     "WHEN 'ww' THEN RETURN ((date_trunc('day', $3)::date - extract(dow FROM $3)::integer) - "
     "(date_trunc('day', $2)::date - extract(dow FROM $2)::integer)) / 7; "
     "WHEN 'h' THEN RETURN floor(extract(epoch FROM date_trunc('hour', $3)) / 3600) - "
     "floor(extract(epoch FROM date_trunc('hour', $2)) / 3600); "
     "WHEN 'n' THEN RETURN floor(extract(epoch FROM date_trunc('minute', $3)) / 60) - "
     "floor(extract(epoch FROM date_trunc('minute', $2)) / 60); "
     "WHEN 's' THEN RETURN extract(epoch FROM $3 - $2)::bigint; "
     "ELSE PERFORM pos_fn.fail(5); RETURN NULL; END CASE;"},
    {"pos_datepart", "TD", "integer",
     "IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF; "
     "CASE lower($1) WHEN 'yyyy' THEN RETURN extract(year FROM $2); "
     "WHEN 'q' THEN RETURN extract(quarter FROM $2); WHEN 'm' THEN RETURN extract(month FROM $2); "
     "WHEN 'y' THEN RETURN extract(doy FROM $2); WHEN 'd' THEN RETURN extract(day FROM $2); "
     "WHEN 'w' THEN RETURN pos_fn.pos_weekday($2, 1); "
     "WHEN 'ww' THEN RETURN pos_fn.pos_datediff('ww', make_timestamp(extract(year FROM $2)::integer, 1, 1, 0, 0, 0), "
     "$2) + 1; WHEN 'h' THEN RETURN extract(hour FROM $2); WHEN 'n' THEN RETURN extract(minute FROM $2); "
     "WHEN 's' THEN RETURN floor(extract(second FROM $2)); ELSE PERFORM pos_fn.fail(5); RETURN NULL; END CASE;"},
};

// The type of a place, and the others it takes with the conversion of each.
struct PgFnPlace {
    // The server's name of the type, written into the CREATE FUNCTION text. Signatures are
    // compared as plain strings, so one type must have one spelling throughout: "float8" in one
    // place and "double precision" in another would pass as two different types here and collide
    // on the server.
    const char* type;
    // Unused slots are null and stand after the used ones, because AddFunction counts the filled
    // slots and then takes slot choice - 1. The conversion is a function name that is put before
    // the argument in brackets, so it has to accept the slot's type and give something the place's
    // own type takes without an explicit cast.
    const char* others[2][2];  // {type, conversion}
};

// The one table of conversions, used both for the functions' own signatures and for their
// overloads. Each conversion passes Null through as Null, so what a Null argument means is still
// decided in the function's own body, the same for every type it came in as.
PgFnPlace PlaceOf(char kind) {
    switch (kind) {
        // pos_cstr is itself overloaded, so one name serves both types. A number goes through
        // numeric, which writes 1e20 out in digits instead of with an exponent; a timestamp at
        // midnight gives the date alone, and any other gives the date and time. The citext it
        // returns fits a text place through an implicit cast.
        case 'T': return {"text", {{"double precision", "pos_fn.pos_cstr"}, {"timestamp", "pos_fn.pos_cstr"}}};
        // Text becomes a number through pos_fn.n, which allows blanks round it (' 12 ' is 12) and
        // fails with 13 for text that is no number, such as 'abc'. No overload with a timestamp in
        // a number place is made from this, so adding one means filling the second slot, which
        // AddFunction then counts by itself.
        case 'N': return {"double precision", {{"text", "pos_fn.n"}, {nullptr, nullptr}}};
        // Text is read by pos_fn.d, which fails with 13 when it finds no date, and a number by
        // pos_fn.ts as days from 30 December 1899: 1.5 is 129600 seconds on, so 31 December 1899
        // at 12:00. A number outside the years 100 to 9999 fails with 5.
        default: return {"timestamp", {{"text", "pos_fn.d"}, {"double precision", "pos_fn.ts"}}};
    }
}

// Gives the signature as the server would list it: a pos_mid row with TNN becomes "pos_mid(text,
// double precision, double precision)". The same string heads the CREATE FUNCTION statement and is
// the key in `made`, so it must match, to the comma and blank, what AddFunction puts together for
// an overload; otherwise a duplicate goes unnoticed and the server refuses the second CREATE
// FUNCTION.
std::string OwnTypes(const PgFnDef& f) {
    const std::string params = f.params;
    std::string own;
    // The separator goes before each type but the first, the same ", " that AddFunction writes
    // between the types of an overload.
    for (size_t i = 0; i < params.size(); ++i) own += std::string(i ? ", " : "") + PlaceOf(params[i]).type;
    return std::string(f.name) + "(" + own + ")";
}

// The function with its own types, and an overload for every other combination of the places' types that
// no function of the table has as its own (`made`: the signatures so far).
void AddFunction(const PgFnDef& f, std::vector<std::string>& out, std::vector<std::string>& made) {
    // Copied to a std::string for its length and indexing; its letters and the `choice` vector
    // below run in step, one entry a place.
    const std::string params = f.params;
    std::string body = f.body;
    // rfind with position 0 only looks at the start, so this tests for a prefix. A SELECT further
    // inside a PL/pgSQL body does not count, but a blank before the first word would turn a plain
    // SQL body into a PL/pgSQL one.
    const bool sql = body.rfind("SELECT", 0) == 0;
    // "RETURN abs($1);" becomes "BEGIN RETURN abs($1); END", and an EXCEPTION part, as in pos_pow,
    // lands inside that block, where the language wants it. A body with DECLARE is left alone:
    // wrapped again, its closing END would stand inside another block without the semicolon needed
    // there.
    if (!sql && body.rfind("DECLARE", 0) != 0) body = "BEGIN " + body + " END";
    // The function with its own types goes out before its overloads because those are plain SQL,
    // whose bodies the server checks when they are created: the function they call must already be
    // there. IMMUTABLE allows the server to work out a call with constant arguments once; it holds
    // even for pos_now and pos_date, since they are given the time as an argument and read no
    // clock.
    out.push_back("CREATE FUNCTION pos_fn." + OwnTypes(f) + " RETURNS " + f.returns + " LANGUAGE " +
                  (sql ? "sql" : "plpgsql") + " IMMUTABLE AS $f$ " + body + " $f$");
    // Every combination: each place its own type (choice 0) or one of the others (1, 2).
    std::vector<int> choice(params.size(), 0);
    // Counts through the combinations like an odometer whose first place turns fastest. The step
    // comes before the use, so the all-zero start, the function's own signature laid above, is
    // never made again. For TN, with 3 and 2 options, the choices are 1-0, 2-0, 0-1, 1-1 and 2-1:
    // 3 * 2 - 1 = 5 overloads, less those already in `made`.
    for (;;) {
        // Declared outside the inner loop because its final value tells whether that loop stopped
        // at a place it could step or ran past the last one.
        size_t i = 0;
        for (; i < choice.size(); ++i) {
            const PgFnPlace p = PlaceOf(params[i]);
            // One for the place's own type and one for each filled slot: 3 for T and D, 2 for N.
            // The choices of a place therefore run from 0 to options - 1, and choice - 1 never
            // reaches an empty slot.
            const int options = 1 + (p.others[0][0] ? 1 : 0) + (p.others[1][0] ? 1 : 0);
            // A place that still has an option left ends the step here; the places after it keep
            // their choice.
            if (++choice[i] < options) break;
            // This place has run through its options, so it starts again at its own type and the
            // step carries over to the next place.
            choice[i] = 0;
        }
        // Every place carried over, so the count is back at the start and all combinations have
        // been seen. A function without places would also end here at once, with no overload.
        if (i == choice.size()) break;
        // Built side by side in the loop below: `types` is the overload's parameter list and
        // `args` what it passes on, so entry k of both speaks of the same argument.
        std::string types, args;
        for (size_t k = 0; k < params.size(); ++k) {
            const PgFnPlace p = PlaceOf(params[k]);
            std::string arg = "$";
            // SQL numbers its parameters from 1, the loop its places from 0.
            arg += std::to_string(k + 1);
            if (k) {
                types += ", ";
                args += ", ";
            }
            // A place left at its own type is passed on unconverted, so an overload converts only
            // the arguments that differ.
            if (choice[k] == 0) {
                types += p.type;
                args += arg;
            } else {
                // Choice 1 is slot 0 and choice 2 is slot 1; choice 0 never gets here.
                types += p.others[choice[k] - 1][0];
                // For pos_left with choices 1-1 the overload is pos_left(double precision, text)
                // and its arguments are "pos_fn.pos_cstr($1), pos_fn.n($2)". The converted values
                // have the types of the function's own signature, or cast to them implicitly, so
                // the call reaches that function and not the overload itself.
                args += std::string(p.others[choice[k] - 1][1]) + "(" + arg + ")";
            }
        }
        const std::string signature = std::string(f.name) + "(" + types + ")";
        // A signature that some row has as its own is left to that row. pos_string with NT could
        // make (double precision, double precision) by turning the second number into text, and
        // pos_string(3, 65) would then give '666'; the NN row owns that signature and gives 'AAA',
        // reading 65 as a character code. Where two rows could both make an overload that neither
        // owns, the row higher in the table makes it, so the order of rows with one name matters.
        // The loop goes on with the next combination.
        if (std::find(made.begin(), made.end(), signature) != made.end()) continue;
        // Noted before the next combination and kept for the rows that follow, since `made` is
        // shared by all calls. A second CREATE FUNCTION with the same signature would make the
        // server stop the whole run.
        made.push_back(signature);
        // The overload does nothing but convert and call, so Null handling, range checks and error
        // numbers stay in one body. A change to a row of the table is thereby a change for all the
        // types it accepts.
        out.push_back("CREATE FUNCTION pos_fn." + signature + " RETURNS " + f.returns +
                      " LANGUAGE sql IMMUTABLE AS $f$ SELECT pos_fn." + f.name + "(" + args + ") $f$");
    }
}

}  // namespace

// The order of the list is part of its meaning: the helpers come first, as the rest is built on
// them, then the functions of the table with their overloads, and the version last. The list
// expects the pos_meta schema to exist, and neither pos_fn nor pos_meta.functions to, because
// their CREATE statements have no IF NOT EXISTS.
std::vector<std::string> PgFunctionStatements() {
    std::vector<std::string> out;
    const std::string base = kPgFnBase;
    size_t at = 0;
    // Cuts the helper text at lines that hold only ";;". The single semicolons inside the PL/pgSQL
    // bodies do not end a piece, so a body needs no escaping, but it must never have a line of its
    // own with just those two characters.
    while (at < base.size()) {
        size_t end = base.find("\n;;\n", at);
        // The last statement has no separator after it, so it runs to the end of the text.
        if (end == std::string::npos) end = base.size();
        std::string statement = base.substr(at, end - at);
        // Drops a piece of nothing but blanks and line breaks, which a separator at either end of
        // the text would leave. The line break that opens the raw string stays at the head of the
        // first statement, where it does no harm.
        if (statement.find_first_not_of(" \n") != std::string::npos) out.push_back(statement);
        // Four is the length of the separator with its two line breaks. After the last piece this
        // goes past the end of the text, which ends the loop.
        at = end + 4;
    }
    std::vector<std::string> made;
    // All the rows' own signatures are collected before the first overload is made, hence two
    // passes over the table. In a single pass the NT row of pos_string would claim (double
    // precision, double precision) before the NN row below it was seen, and that row's own CREATE
    // FUNCTION, which AddFunction writes without looking in `made`, would fail as a duplicate.
    for (const PgFnDef& f : kPgFnTable) made.push_back(OwnTypes(f));
    // Rows may call rows further down, as the short pos_instr calls the one with a start position:
    // the server looks up the names in a PL/pgSQL body when it runs, not when it is created. A row
    // written as plain SQL does not have that freedom and may only call what is already laid,
    // which is why the pos_round rows use nothing but helpers.
    for (const PgFnDef& f : kPgFnTable) AddFunction(f, out, made);
    // Harmless where the table is there already, as it is after UpgradeStoreFunctions has made it
    // on its own.
    out.push_back(PgCommitsTableStatement());
    // The row that PgFunctionsVersionQuery reads back. CheckPgFunctionsVersion compares nothing
    // but this number, so any change to the helpers or the table needs a higher
    // kPgFunctionsVersion; without it, stores with the former functions would still pass as up to
    // date.
    out.push_back("INSERT INTO pos_meta.functions VALUES (" + std::to_string(kPgFunctionsVersion) + ")");
    return out;
}

// The primary key lets a token in only once, and now() is the start of the transaction that writes
// the row, not the moment of the insert. The table is no part of pos_fn and an upgrade does not
// drop it, so IF NOT EXISTS keeps the rows it holds; it also means that a change to the columns
// here would not reach a store that already has the table.
const char* PgCommitsTableStatement() {
    return "CREATE TABLE IF NOT EXISTS pos_meta.commits (token uuid PRIMARY KEY, at timestamptz NOT NULL DEFAULT now())";
}

// Gives one value with three meanings: Null when the database has no pos_meta schema, 0 when the
// schema is there without a functions table or with an empty one, and otherwise the highest
// version recorded. A caller can thus tell a database never laid out from one whose functions are
// merely old.
const char* PgFunctionsVersionQuery() {
    // The table is named only inside a string. The server resolves the tables of a statement
    // before it runs any of it, so a plain SELECT from pos_meta.functions would fail on a store
    // without that table even in a CASE branch never taken; query_to_xml parses its text only when
    // that branch is reached. An empty table has no maximum, the Null column is left out of the
    // XML, the path finds nothing, and coalesce turns that into 0.
    return "SELECT CASE WHEN to_regnamespace('pos_meta') IS NULL THEN NULL "
           "WHEN to_regclass('pos_meta.functions') IS NULL THEN 0 ELSE "
           "coalesce((xpath('/row/v/text()', query_to_xml('SELECT max(version) AS v FROM pos_meta.functions', "
           "false, true, '')))[1]::text::integer, 0) END";
}

namespace {
// While the functions are laid afresh, the connection that lays them opens the store whose functions are old.
thread_local bool upgradingPgFunctions = false;
}  // namespace

// Only older functions are refused: with a store at version 5 a program that needs 4 or 5 goes on,
// and one that needs 6 stops here. The flag is kept per thread, so while one thread upgrades a
// store, the other threads of the process are still checked.
void CheckPgFunctionsVersion(int version, const std::string& store) {
    if (version >= kPgFunctionsVersion || upgradingPgFunctions) return;
    // Uses the error number of a damaged database, so callers that handle that number need no new
    // case; the sentence added to its usual text is what tells this cause from the others and
    // names the remedy.
    throw rt::RuntimeError(err::kDatabaseDamaged,
                           ErrorText(err::kDatabaseDamaged, store) +
                               " The functions on its server are older than this program's: run makestore --upgrade.");
}

}  // namespace db::detail

namespace db {

// Replaces the functions of a server store in one transaction. The steps depend on their order:
// find the server file, connect with the version check held off, make sure of the commits table,
// then drop and lay everything afresh. Whatever goes wrong is thrown on to the caller.
void UpgradeStoreFunctions(const std::string& dataFolder) {
    const std::optional<std::string> store = detail::StoreIn(detail::ResolveDbPath(dataFolder));
    // The empty result is tested first, so the dereference after it is sound. A store that is not
    // on a server is turned away too, since it has no pos_fn to replace. The code below uses
    // *store freely and so relies on Fail not returning.
    if (!store || !detail::IsServerFile(*store)) Fail(err::kDatabaseDamaged, dataFolder);
    // Must be set before the connection is made: the functions to be replaced are older than this
    // program's, which CheckPgFunctionsVersion would otherwise refuse.
    detail::upgradingPgFunctions = true;
    // Declared outside the try block because the connection is used after it, when the flag has
    // already been put back.
    std::shared_ptr<detail::Conn> c;
    try {
        c = detail::PgBackend().connect(*store);
    } catch (...) {
        // Put back on the failing way as well. Left set, it would let every later open on this
        // thread accept a store with old functions.
        detail::upgradingPgFunctions = false;
        throw;
    }
    // The exemption is needed only for the opening. From here the work goes through the connection
    // already made, so the flag is cleared before anything is changed on the server.
    detail::upgradingPgFunctions = false;
    // Each writing transaction leaves its mark there: it is there before the first one begins.
    c->exec(detail::PgCommitsTableStatement());
    // PostgreSQL treats the creating and dropping of schemas, tables and functions as part of a
    // transaction. Other sessions therefore keep the former set until the commit and never see a
    // store with half its functions. The commits table was made before this point, so it stays
    // even when the rest is rolled back.
    c->begin();
    try {
        // CASCADE is needed because the schema is not empty. It also takes objects outside the
        // schema that depend on its functions, and the loop below lays only what
        // PgFunctionStatements lists, so nothing that has to outlast an upgrade may be built on
        // pos_fn. IF EXISTS covers a store that has no functions yet.
        c->exec("DROP SCHEMA IF EXISTS pos_fn CASCADE");
        // This table is in pos_meta, out of reach of the CASCADE above, and the list creates it
        // again without IF NOT EXISTS: left in place, it would make that statement fail. Dropping
        // it also clears the former version row.
        c->exec("DROP TABLE IF EXISTS pos_meta.functions");
        // One statement at a time and in the list's order, since later ones need what earlier ones
        // create. The first error leaves the loop and undoes the whole replacement.
        for (const std::string& statement : detail::PgFunctionStatements()) c->exec(statement);
        // The new functions and their version row take effect together, so a version is never seen
        // without the functions it stands for.
        c->commit();
    } catch (...) {
        // Rolls back only when a transaction is still open: when the commit itself is what failed,
        // it may already have ended, and a rollback then could raise an error that hides the first
        // one.
        if (c->inTransaction()) c->rollback();
        // The caller gets the original error; after the rollback the store has its former
        // functions and version, and the upgrade can be run again.
        throw;
    }
}

}  // namespace db
