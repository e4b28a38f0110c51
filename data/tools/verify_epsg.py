#!/usr/bin/env python3
"""Cross-checks every figure of the shipped CSV tables against the EPSG
dataset as PROJ's database (proj.db) holds it.

Each row cites its EPSG code at the start of its SOURCE field (the ellipsoid
table: its ID). The datum columns of the projection and datum-shift tables
and the table of coordinate systems are checked against the same records. The script re-derives every value from that record in its own
way (units converted here, independently of how the rows were written) and
reports each difference. Exit status 0 when all agree, 1 otherwise, 77 when no
proj.db is found (nothing to compare against).

    data/tools/verify_epsg.py [--proj-db PATH] [PARAMS_DIR]
"""
import argparse
import csv
import math
import os
import re
import sqlite3
import sys

ARCSEC_PER_MICRORAD = 648000.0 / math.pi / 1e6
GERMAN_LEGAL_METRE = 1.0000135965  # EPSG:9031
US_SURVEY_FOOT = 1200.0 / 3937.0   # EPSG:9003

# Parameter codes of each table in column order (EPSG method parameters).
LAYOUTS = {
    "quarn_para_tm.csv": [8806, 8807, 8801, 8802, 8805],
    "quarn_para_lamcc1sp.csv": [8806, 8807, 8801, 8802, 8805],
    "quarn_para_lamcc2sp.csv": [8826, 8827, 8821, 8822, 8823, 8824],
    "quarn_para_ostereo.csv": [8806, 8807, 8801, 8802, 8805],
    "quarn_para_lamaea.csv": [8806, 8807, 8801, 8802],
    "quarn_para_lamaeasphere.csv": [8806, 8807, 8801, 8802, "radius"],
    "quarn_para_swiss.csv": [8816, 8817, 8811, 8812],
    "quarn_para_krovak.csv": [8806, 8807, 8811, 8833, 1036, 8818, 8819],
}
LONGITUDE_PARAMS = {8802, 8812, 8822, 8833}
# Sets whose longitudes are converted to Greenwich belong to the datum that
# differs from EPSG's only in its prime meridian: NTF (Paris) -> NTF.
GREENWICH_DATUM = {6807: 6275}


def sexagesimal_to_degrees(v):
    """EPSG unit 9110: D.MMSSsss."""
    text = repr(abs(v))
    whole, _, frac = text.partition(".")
    frac = (frac + "0000")
    minutes, seconds = int(frac[:2]), float(frac[2:4] + "." + (frac[4:] or "0"))
    deg = int(whole) + minutes / 60.0 + seconds / 3600.0
    return -deg if v < 0 else deg


def angle_to_degrees(value, uom):
    uom = str(uom)
    if uom == "9102":
        return value
    if uom == "9110":
        return sexagesimal_to_degrees(value)
    if uom == "9105":
        return value * 0.9
    raise ValueError("angle unit %s" % uom)


def length_to_metres(value, uom):
    uom = str(uom)
    if uom == "9001":
        return value
    if uom == "9003":
        return value * US_SURVEY_FOOT
    raise ValueError("length unit %s" % uom)


DMS = re.compile(r"^(-?)(\d+)\u00b0(\d+)'([\d.]+)\"$")


def csv_angle(cell):
    m = DMS.match(cell)
    if not m:
        raise ValueError("bad angle %r" % cell)
    deg = int(m.group(2)) + int(m.group(3)) / 60.0 + float(m.group(4)) / 3600.0
    return -deg if m.group(1) else deg


def cited_code(source):
    m = re.match(r"EPSG:(\d+)", source)
    return int(m.group(1)) if m else None


class Checker:
    def __init__(self, db):
        self.db = db
        self.errors = 0

    def fail(self, where, text):
        print("%s: %s" % (where, text))
        self.errors += 1

    def near(self, where, what, got, want, tol):
        if not abs(got - want) <= tol:
            self.fail(where, "%s is %r, EPSG has %r" % (what, got, want))

    def ellipsoid(self, code):
        return self.db.execute(
            "select semi_major_axis, uom_code, inv_flattening, semi_minor_axis from ellipsoid "
            "where auth_name='EPSG' and code=?", (str(code),)).fetchone()

    def check_ellipsoids(self, rows):
        for row in rows:
            where = "quarn_para_el.csv %s" % row["NAME"]
            rec = self.ellipsoid(int(row["ID"]))
            if rec is None:
                self.fail(where, "EPSG:%s is no ellipsoid" % row["ID"])
                continue
            a, uom, invf, b = rec
            a = a * (GERMAN_LEGAL_METRE if str(uom) == "9031" else 1.0)
            if str(uom) not in ("9001", "9031"):
                self.fail(where, "unit %s" % uom)
            if invf is None:
                invf = a / (a - b * (GERMAN_LEGAL_METRE if str(uom) == "9031" else 1.0))
            self.near(where, "a", float(row["A_M"]), a, 1e-4)
            self.near(where, "1/f", float(row["1F"]), invf, 1e-9)

    def check_datums(self, rows):
        for row in rows:
            where = "quarn_para_7.csv %s" % row["NAME"]
            code = cited_code(row["SOURCE"])
            rec = self.db.execute(
                "select method_code, tx, ty, tz, translation_uom_code, rx, ry, rz, rotation_uom_code, "
                "scale_difference, scale_difference_uom_code, source_crs_code, target_crs_code "
                "from helmert_transformation_table where auth_name='EPSG' and code=?", (str(code),)).fetchone()
            if rec is None:
                self.fail(where, "EPSG:%s is no Helmert transformation" % code)
                continue
            method, tx, ty, tz, tuom, rx, ry, rz, ruom, sc, suom, src, tgt = rec
            method = int(method)
            if str(tuom) != "9001":
                self.fail(where, "translation unit %s" % tuom)
            for name, want in (("DX_M", tx), ("DY_M", ty), ("DZ_M", tz)):
                self.near(where, name, float(row[name]), want, 1e-9)
            factor = {None: 0.0, "9104": 1.0, "9109": ARCSEC_PER_MICRORAD}.get(
                None if ruom is None else str(ruom))
            if factor is None:
                self.fail(where, "rotation unit %s" % ruom)
                factor = float("nan")
            for name, want in (("RX_SEC", rx), ("RY_SEC", ry), ("RZ_SEC", rz)):
                self.near(where, name, float(row[name]), (want or 0.0) * factor, 1e-9)
            if suom is not None and str(suom) != "9202":
                self.fail(where, "scale unit %s" % suom)
            self.near(where, "SC", float(row["SC"]), sc or 0.0, 1e-12)
            if row["SC_PPM"] != "TRUE" or row["ROT_EXACT"] != "FALSE":
                self.fail(where, "EPSG scales are ppm and rotations small-angle")
            if method == 9607 and row["ROT_PVT"] != "FALSE":
                self.fail(where, "coordinate frame method needs ROT_PVT FALSE")
            if method == 9606 and row["ROT_PVT"] != "TRUE":
                self.fail(where, "position vector method needs ROT_PVT TRUE")
            if method not in (9603, 9606, 9607):
                self.fail(where, "method %d is not a 3- or 7-parameter Helmert" % method)
            if int(row["EPSG"]) != code:
                self.fail(where, "EPSG %s, SOURCE cites EPSG:%s" % (row["EPSG"], code))
            accuracy = self.db.execute("select accuracy from helmert_transformation_table "
                                       "where auth_name='EPSG' and code=?", (str(code),)).fetchone()[0]
            self.near(where, "ACCURACY", float(row["ACCURACY"]), -1.0 if accuracy is None else accuracy, 1e-9)
            for side, crs in (("S_DATUM", src), ("T_DATUM", tgt)):
                datum = self.datum_of_crs(crs)
                if datum is None or int(row[side]) != datum[0]:
                    self.fail(where, "%s %s, EPSG:%s has datum %s" % (side, row[side], crs, datum and datum[0]))
            for side, crs in (("S_ELLI_ID", src), ("T_ELLI_ID", tgt)):
                ell = self.db.execute(
                    "select d.ellipsoid_code from geodetic_crs g join geodetic_datum d on "
                    "d.auth_name=g.datum_auth_name and d.code=g.datum_code "
                    "where g.auth_name='EPSG' and g.code=?", (str(crs),)).fetchone()
                if ell is None or int(ell[0]) != int(row[side]):
                    self.fail(where, "%s %s, EPSG datum ellipsoid %s" % (side, row[side], ell and ell[0]))

    def datum_of_crs(self, crs):
        """(datum code, datum name, ellipsoid code, kind, name) of a geodetic system."""
        rec = self.db.execute(
            "select d.code, d.name, d.ellipsoid_code, g.type, g.name from geodetic_crs g join geodetic_datum d "
            "on d.auth_name=g.datum_auth_name and d.code=g.datum_code "
            "where g.auth_name='EPSG' and g.code=?", (str(crs),)).fetchone()
        return None if rec is None else (int(rec[0]), rec[1], int(rec[2]), rec[3], rec[4])

    def datum_named(self, code):
        rec = self.db.execute("select name from geodetic_datum where auth_name='EPSG' and code=?",
                              (str(code),)).fetchone()
        return rec and rec[0]

    def check_datum_columns(self, where, row, code):
        """A set that is a projected system names its base datum; a bare
        conversion (a zone set for any datum) names none."""
        base = self.db.execute("select geodetic_crs_code from projected_crs where auth_name='EPSG' and code=?",
                               (str(code),)).fetchone()
        if base is None:
            want_code, want_name = 0, ""
        else:
            want_code = self.datum_of_crs(base[0])[0]
            want_code = GREENWICH_DATUM.get(want_code, want_code)
            want_name = self.datum_named(want_code)
        if int(row["DATUM_EPSG"]) != want_code or row["DATUM_NAME"] != want_name:
            self.fail(where, "datum %s %r, EPSG has %s %r" % (row["DATUM_EPSG"], row["DATUM_NAME"],
                                                                want_code, want_name))

    def check_systems(self, rows):
        for row in rows:
            where = "quarn_para_crs.csv %s" % row["NAME"]
            code = int(row["EPSG"])
            if cited_code(row["SOURCE"]) != code:
                self.fail(where, "SOURCE does not cite EPSG:%d" % code)
            if row["KIND"] == "projected":
                rec = self.db.execute("select name, geodetic_crs_code, conversion_code from projected_crs "
                                      "where auth_name='EPSG' and code=?", (str(code),)).fetchone()
                if rec is None:
                    self.fail(where, "EPSG:%d is no projected system" % code)
                    continue
                name, base, conv = rec
                if int(row["BASE_EPSG"]) != int(base) or int(row["CONV_EPSG"]) != int(conv):
                    self.fail(where, "base %s conversion %s, EPSG has %s %s" % (row["BASE_EPSG"], row["CONV_EPSG"],
                                                                               base, conv))
                datum = self.datum_of_crs(base)
                kind = "projected"
            else:
                datum = self.datum_of_crs(code)
                if datum is None:
                    self.fail(where, "EPSG:%d is no geodetic system" % code)
                    continue
                name, kind = datum[4], datum[3]
                if row["BASE_EPSG"] != "0" or row["CONV_EPSG"] != "0":
                    self.fail(where, "a geodetic system has no base or conversion")
            if row["NAME"] != name or row["KIND"] != kind:
                self.fail(where, "%r %r, EPSG has %r %r" % (row["NAME"], row["KIND"], name, kind))
            esri = self.db.execute("select alt_name from alias_name where table_name='geodetic_datum' and "
                                   "auth_name='EPSG' and code=? and source='ESRI'", (str(datum[0]),)).fetchall()
            if row["ESRI_DATUM"] != (esri[0][0] if len(esri) == 1 else ""):
                self.fail(where, "ESRI datum %r, PROJ has %r" % (row["ESRI_DATUM"], esri))
            if (int(row["DATUM_EPSG"]), row["DATUM_NAME"], int(row["ELLI_ID"])) != datum[:3]:
                self.fail(where, "datum %s %r ellipsoid %s, EPSG has %s %r %s" % (
                    row["DATUM_EPSG"], row["DATUM_NAME"], row["ELLI_ID"], datum[0], datum[1], datum[2]))

    def conversion_of(self, code):
        """(conversion params {code: (value, uom)}, prime meridian degrees, ellipsoid code)."""
        rec = self.db.execute(
            "select p.conversion_code, g.datum_code from projected_crs p join geodetic_crs g "
            "on g.auth_name=p.geodetic_crs_auth_name and g.code=p.geodetic_crs_code "
            "where p.auth_name='EPSG' and p.code=?", (str(code),)).fetchone()
        conv, pm_deg, ell = code, 0.0, None
        if rec is not None:
            conv = rec[0]
            d = self.db.execute(
                "select d.ellipsoid_code, pm.longitude, pm.uom_code from geodetic_datum d join prime_meridian pm "
                "on pm.auth_name=d.prime_meridian_auth_name and pm.code=d.prime_meridian_code "
                "where d.auth_name='EPSG' and d.code=?", (str(rec[1]),)).fetchone()
            ell = int(d[0])
            pm_deg = angle_to_degrees(d[1], d[2])
        cols = ", ".join("param%d_code, param%d_value, param%d_uom_code" % (i, i, i) for i in range(1, 8))
        c = self.db.execute("select %s from conversion_table where auth_name='EPSG' and code=?" % cols,
                            (str(conv),)).fetchone()
        if c is None:
            return None
        params = {}
        for i in range(7):
            if c[3 * i] is not None:
                params[int(c[3 * i])] = (c[3 * i + 1], c[3 * i + 2])
        return params, pm_deg, ell

    def check_projections(self, table, rows, fields):
        layout = LAYOUTS[table]
        for row in rows:
            where = "%s %s" % (table, row["NAME"])
            code = cited_code(row["SOURCE"])
            found = self.conversion_of(code)
            if found is None:
                self.fail(where, "EPSG:%s is neither a projected CRS nor a conversion" % code)
                continue
            params, pm_deg, ell = found
            for field, pcode in zip(fields[2:], layout):
                got = row[field]
                if pcode == "radius":
                    radius = self.db.execute(
                        "select semi_major_axis from ellipsoid e join geodetic_datum d on d.ellipsoid_code=e.code "
                        "join geodetic_crs g on g.datum_code=d.code join projected_crs p "
                        "on p.geodetic_crs_code=g.code where p.auth_name='EPSG' and p.code=?",
                        (str(code),)).fetchone()
                    self.near(where, field, float(got), radius[0], 1e-4)
                    continue
                value, uom = params[pcode]
                if str(uom) in ("9001", "9003"):
                    self.near(where, field, float(got), length_to_metres(value, uom), 1e-4)
                elif str(uom) == "9201":
                    self.near(where, field, float(got), value, 1e-12)
                else:
                    want = angle_to_degrees(value, uom) + (pm_deg if pcode in LONGITUDE_PARAMS else 0.0)
                    self.near(where, field, csv_angle(got), want, 1e-10)
            self.check_datum_columns(where, row, code)
            if ell is not None and int(row["ELLI_ID"]) not in (ell, -1):
                self.fail(where, "ELLI_ID %s, EPSG ellipsoid %d" % (row["ELLI_ID"], ell))


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        fields = [h.split(":")[0] for h in header]
        return fields, [dict(zip(fields, r)) for r in reader]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("params_dir", nargs="?", default=os.path.join(here, "..", "params"))
    parser.add_argument("--proj-db", default=None)
    args = parser.parse_args()
    candidates = [args.proj_db] if args.proj_db else [
        os.path.join(os.environ.get("PROJ_DATA", os.environ.get("PROJ_LIB", "")), "proj.db"),
        "/usr/share/proj/proj.db", "/usr/local/share/proj/proj.db"]
    db_path = next((p for p in candidates if p and os.path.isfile(p)), None)
    if db_path is None:
        print("no proj.db found; nothing to compare against")
        return 77
    checker = Checker(sqlite3.connect(db_path))
    _, rows = read(os.path.join(args.params_dir, "quarn_para_el.csv"))
    checker.check_ellipsoids(rows)
    _, rows = read(os.path.join(args.params_dir, "quarn_para_7.csv"))
    checker.check_datums(rows)
    _, rows = read(os.path.join(args.params_dir, "quarn_para_crs.csv"))
    checker.check_systems(rows)
    for table in sorted(LAYOUTS):
        fields, rows = read(os.path.join(args.params_dir, table))
        checker.check_projections(table, rows, fields)
    print("%d difference(s) from %s" % (checker.errors, db_path))
    return 1 if checker.errors else 0


if __name__ == "__main__":
    sys.exit(main())
