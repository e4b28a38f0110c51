#!/usr/bin/env python3
"""Prints the zone rows of quarn_para_tm.csv (UTM and Gauss-Kruger zones).

The rows are plain arithmetic on the zone number, so they are generated
rather than typed; the CSV stays the source the build reads. Usage:

    data/tools/gen_zones.py --first-id 31 >> rows.csv

Each row cites the EPSG conversion it reproduces (UTM zone zN = EPSG:160zz,
zS = EPSG:161zz, 6-degree Gauss-Kruger zone z = EPSG:162zz, 3-degree
Gauss-Kruger zone z = EPSG:1626z). With --crs it prints the projected
systems of quarn_para_crs.csv that are built on these zone sets.
"""
import argparse


def dms(deg):
    sign = "-" if deg < 0 else ""
    return f'{sign}{abs(deg)}\u00b000\'00"'


def row(ident, name, fe, fn, lat0, lon0, k0, elli, epsg, source):
    # Zone sets serve any datum (no datum code); the DHDN zones are DHDN's.
    datum = "6314,Deutsches Hauptdreiecksnetz" if elli == 7004 else "0,"
    return f"{ident},{name},{fe},{fn},{dms(lat0)},{dms(lon0)},{k0},{elli},{epsg},{source},{datum}"


def wrap(lon):
    return lon - 360 if lon > 180 else lon


def zone_rows(first_id):
    rows = []
    for z in range(1, 61):
        lon0 = -183 + 6 * z
        rows.append(("UTM zone %dN" % z, 500000, 0, lon0, "0.9996", -1, 16000 + z,
                     "EPSG:%d UTM zone %dN (WGS 84 / UTM zone %dN = EPSG:%d)" % (16000 + z, z, z, 32600 + z)))
    for z in range(1, 61):
        lon0 = -183 + 6 * z
        rows.append(("UTM zone %dS" % z, 500000, 10000000, lon0, "0.9996", -1, 16100 + z,
                     "EPSG:%d UTM zone %dS (WGS 84 / UTM zone %dS = EPSG:%d)" % (16100 + z, z, z, 32700 + z)))
    for z in range(2, 6):
        rows.append(("DHDN / 3-degree Gauss-Kruger zone %d" % z, z * 1000000 + 500000, 0, 3 * z, "1.0", 7004,
                     31464 + z, "EPSG:%d DHDN / 3-degree Gauss-Kruger zone %d (conversion EPSG:%d; Bessel 1841)"
                     % (31464 + z, z, 16260 + z)))
    for z in range(2, 33):
        lon0 = wrap(6 * z - 3)
        rows.append(("6-degree Gauss-Kruger zone %d" % z, z * 1000000 + 500000, 0, lon0, "1.0", -1, 16200 + z,
                     "EPSG:%d 6-degree Gauss-Kruger zone %d (Pulkovo 1942 / Gauss-Kruger zone %d = EPSG:%d)"
                     % (16200 + z, z, z, 28400 + z)))
    return [row(first_id + i, name, fe, fn, 0, lon0, k0, elli, epsg, src)
            for i, (name, fe, fn, lon0, k0, elli, epsg, src) in enumerate(rows)]


# Projected systems of quarn_para_crs.csv built on the zone sets: (first code,
# first zone, last zone, conversion code of the first zone, name pattern,
# base system, its datum, ellipsoid and ESRI datum name).
ZONE_SYSTEMS = [
    (32601, 1, 60, 16001, "WGS 84 / UTM zone %dN", 4326, 6326, "World Geodetic System 1984 ensemble", 7030,
     "D_WGS_1984"),
    (32701, 1, 60, 16101, "WGS 84 / UTM zone %dS", 4326, 6326, "World Geodetic System 1984 ensemble", 7030,
     "D_WGS_1984"),
    (25828, 28, 38, 16028, "ETRS89 / UTM zone %dN", 4258, 6258,
     "European Terrestrial Reference System 1989 ensemble", 7019, "D_ETRS_1989"),
    (28402, 2, 32, 16202, "Pulkovo 1942 / Gauss-Kruger zone %d", 4284, 6284, "Pulkovo 1942", 7024,
     "D_Pulkovo_1942"),
]


def crs_rows():
    rows = []
    for first, z0, z1, conv0, pattern, base, datum, datum_name, elli, esri in ZONE_SYSTEMS:
        for z in range(z0, z1 + 1):
            code, conv, name = first + z - z0, conv0 + z - z0, pattern % z
            rows.append(f"{code},{name},projected,{datum},{datum_name},{elli},{base},{conv},"
                        f"EPSG:{code} {name} (conversion EPSG:{conv} on EPSG:{base}),{esri}")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--first-id", type=int, default=1, help="ID of the first printed row")
    parser.add_argument("--crs", action="store_true",
                        help="print the projected system rows of quarn_para_crs.csv instead")
    args = parser.parse_args()
    for line in crs_rows() if args.crs else zone_rows(args.first_id):
        print(line)


if __name__ == "__main__":
    main()
