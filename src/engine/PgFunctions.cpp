/*
 * Builds the SQL script that gives a PostgreSQL database the collations and jet_* functions that
 * the translated statements call. Overloads carry much of the design: the server picks one by
 * argument type, and most text forms first go through jet_num or jet_todate, which raise an error
 * on unreadable text, before joining the numeric or timestamp form. The shared state is the
 * session setting tyke.now, read by jet_now and through it by jet_date and jet_time, so these
 * three are STABLE while the others are IMMUTABLE. The blocks build on each other: formatting uses
 * the date functions and the conversions, so they are joined in that order.
 */
#include "engine/PgFunctions.h"

#include "engine/ChineseCollation.h"

namespace tyke {

namespace {

// Each collation is created only when public has none of that name, so running this again leaves
// an existing one as it is, even if the locale given here has changed. In nocase, level 2 strength
// ignores case but keeps accents apart: 'A' equals 'a', while 'e' and 'é' differ. Strings with
// different bytes can compare equal only because deterministic is false; the price is that the
// server may refuse pattern and substring work under such a collation, which is why the functions
// below switch to COLLATE "C" before searching. %ICU% is a placeholder that must be filled in
// before the text is sent.
const char kCollations[] = R"SQL(
DO $do$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'nocase' AND collnamespace = 'public'::regnamespace) THEN
    CREATE COLLATION public.nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'chinese' AND collnamespace = 'public'::regnamespace) THEN
    CREATE COLLATION public.chinese (provider = icu, locale = '%ICU%', deterministic = false);
  END IF;
END $do$;
)SQL";

// Functions: conversions and text.
const char kText[] = R"SQL(
CREATE OR REPLACE FUNCTION jet_cat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE coalesce(a, '') || coalesce(b, '') END $$;

CREATE OR REPLACE FUNCTION jet_cstr(x text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_cstr(x bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
CREATE OR REPLACE FUNCTION jet_cstr(x numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(x)::text $$;
-- A double prints with 15 significant digits, as Jet shows it (0.1 + 0.2 is 0.3).
CREATE OR REPLACE FUNCTION jet_cstr(x double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT trim_scale(x::numeric)::text $$;
CREATE OR REPLACE FUNCTION jet_cstr(x timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char(x, 'YYYY-MM-DD HH24:MI:SS') $$;

CREATE OR REPLACE FUNCTION jet_str(x numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x >= 0 THEN ' ' || jet_cstr(x) ELSE jet_cstr(x) END $$;
CREATE OR REPLACE FUNCTION jet_str(x double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x >= 0 THEN ' ' || jet_cstr(x) ELSE jet_cstr(x) END $$;

-- Leading number of a text, blanks ignored; 0 when there is none.
CREATE OR REPLACE FUNCTION jet_val(x text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x IS NULL THEN NULL ELSE coalesce(
     (substring(translate(x, E' \t\r\n', '') COLLATE "C" from '^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?'))::double precision,
     0) END $$;
CREATE OR REPLACE FUNCTION jet_val(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;

-- Text as a number the way Jet reads '25' in 25 + 1; an error otherwise.
CREATE OR REPLACE FUNCTION jet_num(x text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT btrim(x)::numeric $$;

-- Half to even, as Jet's CInt, CCur and Round do.
CREATE OR REPLACE FUNCTION jet_round_even(x numeric, d integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN abs(s - trunc(s)) = 0.5 THEN trunc(s) + CASE WHEN mod(trunc(s), 2) <> 0 THEN sign(s) ELSE 0 END
               ELSE round(s) END / power(10::numeric, d)
   FROM (SELECT x * power(10::numeric, d) AS s) q $$;

CREATE OR REPLACE FUNCTION jet_money(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_round_even(x, 4)::numeric(19,4) $$;
CREATE OR REPLACE FUNCTION jet_money(x double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_money(x::numeric) $$;
CREATE OR REPLACE FUNCTION jet_money(x text) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_money(jet_num(x)) $$;

CREATE OR REPLACE FUNCTION jet_cint(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_round_even(x, 0)::bigint $$;
CREATE OR REPLACE FUNCTION jet_cint(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_round_even(x::numeric, 0)::bigint $$;
CREATE OR REPLACE FUNCTION jet_cint(x text) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_cint(jet_num(x)) $$;

CREATE OR REPLACE FUNCTION jet_cdbl(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_cdbl(x text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_num(x)::double precision $$;

CREATE OR REPLACE FUNCTION jet_round(x numeric, d bigint DEFAULT 0) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_round_even(x, d::integer)::double precision $$;
CREATE OR REPLACE FUNCTION jet_round(x double precision, d bigint DEFAULT 0) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_round_even(x::numeric, d::integer)::double precision $$;

CREATE OR REPLACE FUNCTION jet_int(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT floor(x) $$;
CREATE OR REPLACE FUNCTION jet_int(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT floor(x) $$;
CREATE OR REPLACE FUNCTION jet_fix(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(x) $$;
CREATE OR REPLACE FUNCTION jet_fix(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(x) $$;

CREATE OR REPLACE FUNCTION jet_pow(a double precision, b double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT power(a, b) $$;
-- \ and Mod round their operands to whole numbers first.
CREATE OR REPLACE FUNCTION jet_intdiv(a double precision, b double precision) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_cint(a) / jet_cint(b) $$;
CREATE OR REPLACE FUNCTION jet_mod(a double precision, b double precision) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_cint(a) % jet_cint(b) $$;

-- + when the operand types are only known now.
CREATE OR REPLACE FUNCTION jet_add(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION jet_add(a double precision, b double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION jet_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;

-- Substring searches run on the text as written ("C"): the case-insensitive
-- collation of text columns refuses them.
CREATE OR REPLACE FUNCTION jet_instr(st bigint, a text, b text, cmp bigint DEFAULT 1) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE p integer;
BEGIN
  IF st IS NULL OR a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF st < 1 THEN RAISE EXCEPTION 'InStr: invalid start %', st; END IF;
  IF char_length(a) = 0 OR st > char_length(a) THEN RETURN 0; END IF;
  IF char_length(b) = 0 THEN RETURN st; END IF;
  IF cmp = 0 THEN
    p := strpos(substr(a COLLATE "C", st::integer), b COLLATE "C");
  ELSE
    p := strpos(lower(substr(a COLLATE "C", st::integer)), lower(b COLLATE "C"));
  END IF;
  RETURN CASE WHEN p = 0 THEN 0 ELSE p + st - 1 END;
END $$;
CREATE OR REPLACE FUNCTION jet_instr(a text, b text) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_instr(1, a, b, 1) $$;

CREATE OR REPLACE FUNCTION jet_right(a text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN n >= char_length(a) THEN a ELSE "right"(a, n::integer) END $$;
CREATE OR REPLACE FUNCTION jet_space(n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT repeat(' ', n::integer) $$;
CREATE OR REPLACE FUNCTION jet_replace(a text, b text, c text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT replace(a COLLATE "C", b COLLATE "C", c) $$;

-- A Jet LIKE pattern ([x] takes x literally) for ESCAPE '\'.
CREATE OR REPLACE FUNCTION jet_likepat(p text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE out text := ''; i integer := 1; n integer; c text;
BEGIN
  IF p IS NULL THEN RETURN NULL; END IF;
  n := char_length(p);
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF c = '[' AND i + 2 <= n AND substr(p, i + 2, 1) = ']' THEN
      c := substr(p, i + 1, 1);
      IF c IN ('%', '_', '\') THEN out := out || '\'; END IF;
      out := out || c;
      i := i + 3;
    ELSE
      IF c = '\' THEN out := out || '\'; END IF;
      out := out || c;
      i := i + 1;
    END IF;
  END LOOP;
  RETURN out;
END $$;

-- First and Last of a group.
CREATE OR REPLACE FUNCTION jet_keep_first(s anyelement, v anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT s $$;
CREATE OR REPLACE FUNCTION jet_keep_last(s anyelement, v anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT v $$;
CREATE OR REPLACE AGGREGATE jet_first(anyelement) (sfunc = jet_keep_first, stype = anyelement);
CREATE OR REPLACE AGGREGATE jet_last(anyelement) (sfunc = jet_keep_last, stype = anyelement);
)SQL";

// Functions: dates. Day numbers count from 1899-12-30 (Jet's day 0).
const char kDates[] = R"SQL(
CREATE OR REPLACE FUNCTION jet_day0() RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT timestamp '1899-12-30' $$;
CREATE OR REPLACE FUNCTION jet_daynum(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT (t::date - date '1899-12-30')::bigint $$;

-- The workstation's clock: the connection pins it (tyke.now) or the session's local time.
CREATE OR REPLACE FUNCTION jet_now() RETURNS timestamp LANGUAGE sql STABLE AS
$$ SELECT coalesce(nullif(current_setting('tyke.now', true), '')::timestamp(0), localtimestamp(0)) $$;
CREATE OR REPLACE FUNCTION jet_date() RETURNS timestamp LANGUAGE sql STABLE AS $$ SELECT date_trunc('day', jet_now()) $$;
CREATE OR REPLACE FUNCTION jet_time() RETURNS timestamp LANGUAGE sql STABLE AS
$$ SELECT jet_day0() + (jet_now() - date_trunc('day', jet_now())) $$;

-- Text to a date: ISO (yyyy-m-d, yyyy/m/d) or US (m/d/yyyy), with an optional
-- time; NULL for text that names no real day. No exception block: it runs once
-- per row of a condition, and each exception block is a subtransaction.
CREATE OR REPLACE FUNCTION jet_cdate_parts(y integer, mo integer, d integer, hh integer, mi integer, ss integer)
RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN y BETWEEN 100 AND 9999 AND mo BETWEEN 1 AND 12 AND d >= 1
                    AND d <= extract(day FROM (make_date(y, mo, 1) + interval '1 month' - interval '1 day'))
                    AND hh < 24 AND mi < 60 AND ss < 60
               THEN make_timestamp(y, mo, d, hh, mi, ss) END $$;
CREATE OR REPLACE FUNCTION jet_cdate(x text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE m text[];
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  m := regexp_match(x COLLATE "C", '^\s*([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})(?:[ T]([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$');
  IF m IS NOT NULL THEN
    RETURN jet_cdate_parts(m[1]::integer, m[2]::integer, m[3]::integer,
                           coalesce(m[4]::integer, 0), coalesce(m[5]::integer, 0), coalesce(m[6]::integer, 0));
  END IF;
  m := regexp_match(x COLLATE "C", '^\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})(?: ([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$');
  IF m IS NULL THEN RETURN NULL; END IF;
  RETURN jet_cdate_parts(m[3]::integer, m[1]::integer, m[2]::integer,
                         coalesce(m[4]::integer, 0), coalesce(m[5]::integer, 0), coalesce(m[6]::integer, 0));
END $$;
CREATE OR REPLACE FUNCTION jet_cdate(x timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_cdate(x double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT (jet_day0() + make_interval(secs => round((x * 86400)::numeric)::double precision))::timestamp(0) $$;
-- Text written into a date column must name a date.
CREATE OR REPLACE FUNCTION jet_todate(x text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE t timestamp := jet_cdate(x);
BEGIN
  IF x IS NOT NULL AND t IS NULL THEN RAISE EXCEPTION 'not a date: %', x; END IF;
  RETURN t;
END $$;
CREATE OR REPLACE FUNCTION jet_todate(x timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_todate(x double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT jet_cdate(x) $$;
CREATE OR REPLACE FUNCTION jet_datevalue(x timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', x) $$;
CREATE OR REPLACE FUNCTION jet_datevalue(x text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc('day', jet_cdate(x)) $$;
CREATE OR REPLACE FUNCTION jet_dateserial(y bigint, mo bigint, d bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT make_timestamp(y::integer, 1, 1, 0, 0, 0) + make_interval(months => (mo - 1)::integer) + make_interval(days => (d - 1)::integer) $$;

-- date + days and date - date, in days with fractions.
CREATE OR REPLACE FUNCTION jet_dadd(t timestamp, n double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT (t + make_interval(secs => n * 86400))::timestamp(0) $$;
CREATE OR REPLACE FUNCTION jet_ddiff(a timestamp, b timestamp) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT extract(epoch FROM (a - b))::double precision / 86400 $$;

CREATE OR REPLACE FUNCTION jet_weekday(t timestamp, fdw bigint DEFAULT 1) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT ((jet_daynum(t) - fdw) % 7 + 7) % 7 + 1 $$;
-- date_part (a double) rather than extract (a numeric): several times cheaper per row.
CREATE OR REPLACE FUNCTION jet_year(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT date_part('year', t)::bigint $$;
CREATE OR REPLACE FUNCTION jet_month(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT date_part('month', t)::bigint $$;
CREATE OR REPLACE FUNCTION jet_day(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT date_part('day', t)::bigint $$;
CREATE OR REPLACE FUNCTION jet_hour(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT date_part('hour', t)::bigint $$;
CREATE OR REPLACE FUNCTION jet_minute(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT date_part('minute', t)::bigint $$;
CREATE OR REPLACE FUNCTION jet_second(t timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT floor(date_part('second', t))::bigint $$;

-- Boundaries crossed from a to b.
CREATE OR REPLACE FUNCTION jet_datediff(i text, a timestamp, b timestamp, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1)
RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE k text := lower(i COLLATE "C");
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  CASE k
    WHEN 'yyyy' THEN RETURN date_part('year', b)::bigint - date_part('year', a)::bigint;
    WHEN 'q' THEN RETURN (date_part('year', b)::bigint * 4 + (date_part('month', b)::bigint - 1) / 3)
                       - (date_part('year', a)::bigint * 4 + (date_part('month', a)::bigint - 1) / 3);
    WHEN 'm' THEN RETURN (date_part('year', b)::bigint * 12 + date_part('month', b)::bigint)
                       - (date_part('year', a)::bigint * 12 + date_part('month', a)::bigint);
    WHEN 'd', 'y' THEN RETURN jet_daynum(b) - jet_daynum(a);
    WHEN 'w' THEN RETURN trunc((jet_daynum(b) - jet_daynum(a)) / 7.0)::bigint;
    WHEN 'ww' THEN RETURN floor((jet_daynum(b) - fdw) / 7.0)::bigint - floor((jet_daynum(a) - fdw) / 7.0)::bigint;
    WHEN 'h' THEN RETURN floor(date_part('epoch', b) / 3600)::bigint - floor(date_part('epoch', a) / 3600)::bigint;
    WHEN 'n' THEN RETURN floor(date_part('epoch', b) / 60)::bigint - floor(date_part('epoch', a) / 60)::bigint;
    WHEN 's' THEN RETURN floor(date_part('epoch', b))::bigint - floor(date_part('epoch', a))::bigint;
    ELSE RAISE EXCEPTION 'DateDiff: invalid interval %', i;
  END CASE;
END $$;

-- Month, quarter and year steps keep the day, clamped to the month's end.
CREATE OR REPLACE FUNCTION jet_dateadd(i text, n double precision, t timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE k text := lower(i COLLATE "C"); w bigint := jet_round_even(n::numeric, 0)::bigint;
BEGIN
  IF t IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  CASE k
    WHEN 'yyyy' THEN RETURN t + make_interval(months => (12 * w)::integer);
    WHEN 'q' THEN RETURN t + make_interval(months => (3 * w)::integer);
    WHEN 'm' THEN RETURN t + make_interval(months => w::integer);
    WHEN 'd', 'y', 'w' THEN RETURN t + make_interval(days => w::integer);
    WHEN 'ww' THEN RETURN t + make_interval(days => (7 * w)::integer);
    WHEN 'h' THEN RETURN t + make_interval(hours => w::integer);
    WHEN 'n' THEN RETURN t + make_interval(mins => w::integer);
    WHEN 's' THEN RETURN t + make_interval(secs => w);
    ELSE RAISE EXCEPTION 'DateAdd: invalid interval %', i;
  END CASE;
END $$;

CREATE OR REPLACE FUNCTION jet_datepart(i text, t timestamp, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1)
RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE k text := lower(i COLLATE "C"); jan1 bigint;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  CASE k
    WHEN 'yyyy' THEN RETURN date_part('year', t)::bigint;
    WHEN 'q' THEN RETURN (date_part('month', t)::bigint - 1) / 3 + 1;
    WHEN 'm' THEN RETURN date_part('month', t)::bigint;
    WHEN 'y' THEN RETURN date_part('doy', t)::bigint;
    WHEN 'd' THEN RETURN date_part('day', t)::bigint;
    WHEN 'w' THEN RETURN jet_weekday(t, fdw);
    WHEN 'ww' THEN
      -- Week 1 is the week holding 1 January.
      jan1 := jet_daynum(date_trunc('year', t));
      RETURN (jet_daynum(t) - jan1 + (((jan1 - fdw) % 7 + 7) % 7)) / 7 + 1;
    WHEN 'h' THEN RETURN date_part('hour', t)::bigint;
    WHEN 'n' THEN RETURN date_part('minute', t)::bigint;
    WHEN 's' THEN RETURN floor(date_part('second', t))::bigint;
    ELSE RAISE EXCEPTION 'DatePart: invalid interval %', i;
  END CASE;
END $$;

-- Text where a date is expected is read as one (a text that names no date is an error).
CREATE OR REPLACE FUNCTION jet_dateadd(i text, n double precision, t text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_dateadd(i, n, jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_datediff(i text, a text, b text, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT jet_datediff(i, jet_todate(a), jet_todate(b), fdw, fwy) $$;
CREATE OR REPLACE FUNCTION jet_datediff(i text, a text, b timestamp, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT jet_datediff(i, jet_todate(a), b, fdw, fwy) $$;
CREATE OR REPLACE FUNCTION jet_datediff(i text, a timestamp, b text, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT jet_datediff(i, a, jet_todate(b), fdw, fwy) $$;
CREATE OR REPLACE FUNCTION jet_datepart(i text, t text, fdw bigint DEFAULT 1, fwy bigint DEFAULT 1) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT jet_datepart(i, jet_todate(t), fdw, fwy) $$;
CREATE OR REPLACE FUNCTION jet_weekday(t text, fdw bigint DEFAULT 1) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT jet_weekday(jet_todate(t), fdw) $$;
CREATE OR REPLACE FUNCTION jet_year(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_year(jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_month(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_month(jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_day(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_day(jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_hour(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_hour(jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_minute(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_minute(jet_todate(t)) $$;
CREATE OR REPLACE FUNCTION jet_second(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT jet_second(jet_todate(t)) $$;
)SQL";

// Format: date masks and number masks of Jet.
const char kFormat[] = R"SQL(
CREATE OR REPLACE FUNCTION jet_format_date(t timestamp, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE out text := ''; i integer := 1; n integer := char_length(mask); c text; j integer; run integer;
  afterHour boolean := false; lc text;
BEGIN
  WHILE i <= n LOOP
    c := substr(mask, i, 1);
    lc := lower(c COLLATE "C");
    IF c = '"' THEN
      j := strpos(substr(mask, i + 1), '"');
      IF j = 0 THEN out := out || substr(mask, i + 1); EXIT; END IF;
      out := out || substr(mask, i + 1, j - 1);
      i := i + j + 1;
      CONTINUE;
    END IF;
    IF c = '\' THEN out := out || substr(mask, i + 1, 1); i := i + 2; CONTINUE; END IF;
    IF upper(substr(mask, i, 5) COLLATE "C") = 'AM/PM' THEN
      out := out || CASE WHEN date_part('hour', t) < 12 THEN 'AM' ELSE 'PM' END;
      i := i + 5; CONTINUE;
    END IF;
    IF lc IN ('d', 'm', 'y', 'h', 'n', 's', 'q', 'w') THEN
      run := 1;
      WHILE i + run <= n AND lower(substr(mask, i + run, 1) COLLATE "C") = lc LOOP run := run + 1; END LOOP;
      IF lc = 'd' THEN
        out := out || CASE run WHEN 1 THEN date_part('day', t)::text WHEN 2 THEN to_char(t, 'DD')
                               WHEN 3 THEN to_char(t, 'Dy') ELSE trim(to_char(t, 'Day')) END;
      ELSIF lc = 'm' AND afterHour THEN
        out := out || CASE WHEN run = 1 THEN date_part('minute', t)::text ELSE to_char(t, 'MI') END;
      ELSIF lc = 'm' THEN
        out := out || CASE run WHEN 1 THEN date_part('month', t)::text WHEN 2 THEN to_char(t, 'MM')
                               WHEN 3 THEN to_char(t, 'Mon') ELSE trim(to_char(t, 'Month')) END;
      ELSIF lc = 'y' THEN
        out := out || CASE WHEN run >= 3 THEN to_char(t, 'YYYY') WHEN run = 2 THEN to_char(t, 'YY')
                           ELSE date_part('doy', t)::text END;
      ELSIF lc = 'h' THEN
        IF strpos(upper(mask COLLATE "C"), 'AM/PM') > 0 THEN
          out := out || CASE WHEN run = 1 THEN ltrim(to_char(t, 'HH12'), '0') ELSE to_char(t, 'HH12') END;
        ELSE
          out := out || CASE WHEN run = 1 THEN date_part('hour', t)::text ELSE to_char(t, 'HH24') END;
        END IF;
      ELSIF lc = 'n' THEN
        out := out || CASE WHEN run = 1 THEN date_part('minute', t)::text ELSE to_char(t, 'MI') END;
      ELSIF lc = 's' THEN
        out := out || CASE WHEN run = 1 THEN floor(date_part('second', t))::text ELSE to_char(t, 'SS') END;
      ELSIF lc = 'q' THEN
        out := out || ((date_part('month', t)::integer - 1) / 3 + 1)::text;
      ELSIF lc = 'w' THEN
        out := out || CASE WHEN run = 1 THEN jet_weekday(t)::text ELSE jet_datepart('ww', t)::text END;
      END IF;
      afterHour := lc = 'h';
      i := i + run;
      CONTINUE;
    END IF;
    out := out || c;
    i := i + 1;
  END LOOP;
  RETURN out;
END $$;

-- One section of a number mask: 0 and # digits, '.', ',' grouping, '%'.
CREATE OR REPLACE FUNCTION jet_format_section(x numeric, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE body text := ''; pre text := ''; post text := ''; i integer; c text; seenDigit boolean := false;
  intPart text; fracPart text; dot integer; minInt integer; minFrac integer; maxFrac integer;
  v numeric := x; digits text; fracDigits text; grouped boolean;
BEGIN
  -- Literal text around the digit placeholders stays as written.
  FOR i IN 1 .. char_length(mask) LOOP
    c := substr(mask, i, 1);
    IF c IN ('0', '#', '.', ',') THEN
      IF post <> '' THEN post := post || c; ELSE body := body || c; seenDigit := true; END IF;
    ELSIF c = '"' THEN
      NULL;
    ELSIF seenDigit THEN post := post || c;
    ELSE pre := pre || c;
    END IF;
  END LOOP;
  IF strpos(mask, '%') > 0 THEN v := v * 100; END IF;
  dot := strpos(body, '.');
  IF dot > 0 THEN intPart := substr(body, 1, dot - 1); fracPart := substr(body, dot + 1);
  ELSE intPart := body; fracPart := ''; END IF;
  grouped := strpos(intPart, ',') > 0;
  minInt := char_length(intPart) - char_length(replace(intPart, '0', ''));
  minFrac := char_length(fracPart) - char_length(replace(fracPart, '0', ''));
  maxFrac := char_length(replace(fracPart, ',', ''));
  -- Half away from zero, as Format rounds.
  v := round(abs(v), maxFrac);
  digits := trunc(v)::text;
  IF digits = '0' AND minInt = 0 THEN digits := ''; END IF;
  IF char_length(digits) < minInt THEN digits := lpad(digits, minInt, '0'); END IF;
  IF grouped AND digits <> '' THEN digits := regexp_replace(digits, '(\d)(?=(\d{3})+$)', '\1,', 'g'); END IF;
  fracDigits := CASE WHEN maxFrac > 0 THEN substr(to_char(v - trunc(v), 'FM0.' || repeat('0', maxFrac)), 3) ELSE '' END;
  WHILE char_length(fracDigits) > minFrac AND right(fracDigits, 1) = '0' LOOP
    fracDigits := left(fracDigits, -1);
  END LOOP;
  RETURN pre || digits || CASE WHEN dot > 0 AND (fracDigits <> '' OR minFrac > 0) THEN '.' || fracDigits ELSE '' END
         || replace(post, '"', '');
END $$;

CREATE OR REPLACE FUNCTION jet_format_number(x numeric, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS
$$ DECLARE parts text[] := string_to_array(mask, ';'); sec text;
BEGIN
  IF x < 0 AND coalesce(array_length(parts, 1), 1) >= 2 AND parts[2] <> '' THEN
    RETURN jet_format_section(x, parts[2]);
  END IF;
  IF x = 0 AND coalesce(array_length(parts, 1), 1) >= 3 AND parts[3] <> '' THEN
    sec := parts[3];
    IF sec ~ '^".*"$' THEN RETURN substr(sec, 2, char_length(sec) - 2); END IF;
    RETURN jet_format_section(x, sec);
  END IF;
  RETURN CASE WHEN x < 0 THEN '-' ELSE '' END || jet_format_section(x, parts[1]);
END $$;

CREATE OR REPLACE FUNCTION jet_format(x timestamp, mask text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN mask IS NULL OR mask = '' THEN jet_cstr(x) ELSE jet_format_date(x, mask) END $$;
CREATE OR REPLACE FUNCTION jet_format(x numeric, mask text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN mask IS NULL OR mask = '' THEN jet_cstr(x)
               WHEN mask ~ '[0#]' THEN jet_format_number(x, mask)
               ELSE jet_format_date(jet_cdate(x::double precision), mask) END $$;
CREATE OR REPLACE FUNCTION jet_format(x double precision, mask text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN mask IS NULL OR mask = '' THEN jet_cstr(x) ELSE jet_format(x::numeric, mask) END $$;
-- Text that reads as a date is formatted as one; other text stays as it is.
CREATE OR REPLACE FUNCTION jet_format(x text, mask text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN x IS NULL THEN NULL
               WHEN mask IS NULL OR mask = '' THEN x
               WHEN jet_cdate(x) IS NOT NULL AND mask !~ '[0#]' THEN jet_format_date(jet_cdate(x), mask)
               ELSE x END $$;
)SQL";

} // namespace

// Returns the whole script as text and runs nothing itself. It holds many statements, so it has to
// be sent in a way that accepts several at once, not as a prepared statement. It can be run on a
// database that already has the functions, since they are replaced in place, but CREATE OR REPLACE
// cannot change a return type or rename a parameter: such an edit needs a DROP first, and a
// changed parameter list adds an overload beside the old one. Function names carry no schema, so
// they land in the first schema of the session's search path, whereas the collations name public.
QString pgJetFunctionsSql()
{
    // The constant array cannot be edited, so the collation block is decoded into a string of its
    // own, in which the locale can be filled in. The blocks are raw literals: a backslash in a
    // pattern or in ESCAPE text reaches the server exactly as written and must not be doubled for
    // C++. The server in turn reads '\' as a single backslash only while
    // standard_conforming_strings is on, which is its default; the literals marked E'' are the
    // ones where it interprets escapes such as \t.
    QString sql = QString::fromUtf8(kCollations);
    // Done before the other blocks are appended, so only the collation text is searched; the rest
    // is full of percent signs with other meanings, such as the modulo operator, LIKE wildcards
    // and the RAISE placeholders. The tag is placed between single quotes without any escaping, so
    // it must not contain a quote itself. If the placeholder and the name replaced here ever stop
    // matching, nothing fails on this side: the server would be handed the literal %ICU% as the
    // locale.
    sql.replace(QLatin1String("%ICU%"), collation::icuLanguageTag());
    // The order matters because the server checks a LANGUAGE sql body when it is created, by
    // default, so what it calls must exist already; plpgsql bodies look their calls up when run.
    // For example, jet_format(45292.5, 'yyyy-mm-dd') finds no 0 or # in the mask, so jet_cdate
    // turns the number into 2024-01-01 12:00 and jet_format_date writes '2024-01-01'. Keep the two
    // roundings apart when editing: jet_round(2.345, 2) scales to 234.5, goes to the even 234 and
    // gives 2.34, while jet_format(2.345, '0.00') rounds half away from zero and gives '2.35'.
    return sql + QString::fromUtf8(kText) + QString::fromUtf8(kDates) + QString::fromUtf8(kFormat);
}

} // namespace tyke
