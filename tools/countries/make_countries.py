#!/usr/bin/python3
"""Builds templates/DB_Countries.json, the source of the countries workbook.

Run by hand when the reference data changes, then commit the result:

    /usr/bin/python3 tools/countries/make_countries.py \
        --world-countries /tmp/wc/package/countries.json \
        --out templates/DB_Countries.json

Country codes and the Dutch country and currency names come from Debian's
iso-codes package (its JSON lists and the Dutch message catalogues); capitals,
currencies, calling codes, continents, regions and internet domains come from
the npm package world-countries (`npm pack world-countries`, unpacked). The
output is the JSON form that `mvxl build` turns into a workbook: one sheet
"Countries", headers in row 1, one country per row, sorted by code.
"""

import argparse
import gettext
import json
import sys

ISO_JSON = "/usr/share/iso-codes/json"
LOCALE_DIR = "/usr/share/locale"

HEADERS = ["ISO2", "ISO3", "Land", "Hoofdstad", "MuntID", "MuntNaam",
           "TelefoonCode", "Continent", "Regio", "Domein"]

CONTINENTS = {
    "Africa": "Afrika",
    "Americas": "Amerika",
    "Antarctic": "Antarctica",
    "Asia": "Azië",
    "Europe": "Europa",
    "Oceania": "Oceanië",
}

REGIONS = {
    "": "",
    "Australia and New Zealand": "Australië en Nieuw-Zeeland",
    "Caribbean": "Caraïben",
    "Central America": "Centraal-Amerika",
    "Central Asia": "Centraal-Azië",
    "Central Europe": "Centraal-Europa",
    "Eastern Africa": "Oost-Afrika",
    "Eastern Asia": "Oost-Azië",
    "Eastern Europe": "Oost-Europa",
    "Melanesia": "Melanesië",
    "Micronesia": "Micronesië",
    "Middle Africa": "Centraal-Afrika",
    "North America": "Noord-Amerika",
    "Northern Africa": "Noord-Afrika",
    "Northern Europe": "Noord-Europa",
    "Polynesia": "Polynesië",
    "South America": "Zuid-Amerika",
    "South-Eastern Asia": "Zuidoost-Azië",
    "Southeast Europe": "Zuidoost-Europa",
    "Southern Africa": "Zuidelijk Afrika",
    "Southern Asia": "Zuid-Azië",
    "Southern Europe": "Zuid-Europa",
    "Western Africa": "West-Afrika",
    "Western Asia": "West-Azië",
    "Western Europe": "West-Europa",
}

# Column widths of the sheet, in characters.
WIDTHS = {"A": 6, "B": 6, "C": 40, "D": 22, "E": 8, "F": 30, "G": 14,
          "H": 12, "I": 26, "J": 8}


def column_letter(index):
    return "ABCDEFGHIJ"[index]


def load_iso():
    with open(f"{ISO_JSON}/iso_3166-1.json", encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(f"{ISO_JSON}/iso_4217.json", encoding="utf-8") as f:
        currencies = {c["alpha_3"]: c["name"] for c in json.load(f)["4217"]}
    dutch_countries = gettext.translation("iso_3166-1", localedir=LOCALE_DIR,
                                          languages=["nl"])
    dutch_currencies = gettext.translation("iso_4217", localedir=LOCALE_DIR,
                                           languages=["nl"])
    return countries, currencies, dutch_countries, dutch_currencies


def dutch_country_name(entry, catalogue):
    # The common name ("Zuid-Korea") reads better than the formal list name
    # ("Korea, Republiek") where the list has one.
    name = entry.get("common_name", entry["name"])
    return catalogue.gettext(name)


def pick_currency(iso2, currencies, iso_currencies):
    """The country's own currency first (its code begins with the country
    code), then the first one ISO 4217 knows, then whatever is listed."""
    codes = list(currencies)
    if not codes:
        return "", ""
    known = [c for c in codes if c in iso_currencies]
    own = [c for c in known if c.startswith(iso2)]
    code = (own or known or codes)[0]
    return code, currencies[code].get("name", "")


def calling_code(idd):
    root = idd.get("root", "")
    suffixes = idd.get("suffixes", [])
    if not root:
        return ""
    if len(suffixes) == 1:
        return root + suffixes[0]
    # A root shared by many areas (+1 of North America) or split by one digit
    # (+7 of Russia and Kazakhstan) is the code itself; a few longer suffixes
    # name the country's own codes, of which the shortest is the main one.
    if not suffixes or len(suffixes) > 3 or all(len(s) == 1 for s in suffixes):
        return root
    return root + min(suffixes, key=len)


def build_rows(world):
    countries, iso_currencies, dutch_countries, dutch_currencies = load_iso()
    by_code = {c["cca2"]: c for c in world}
    rows = []
    for entry in sorted(countries, key=lambda c: c["alpha_2"]):
        iso2 = entry["alpha_2"]
        extra = by_code.get(iso2)
        if extra is None:
            sys.exit(f"no data for {iso2} in the world-countries list")
        region = extra.get("region", "")
        subregion = extra.get("subregion", "")
        if region not in CONTINENTS or subregion not in REGIONS:
            sys.exit(f"{iso2}: no Dutch name for {region!r} / {subregion!r}")
        money_id, money_name = pick_currency(iso2, extra.get("currencies", {}),
                                             iso_currencies)
        if money_id in iso_currencies:
            money_name = dutch_currencies.gettext(iso_currencies[money_id])
        capitals = extra.get("capital", [])
        domains = extra.get("tld", [])
        rows.append([
            iso2,
            entry["alpha_3"],
            dutch_country_name(entry, dutch_countries),
            capitals[0] if capitals else "",
            money_id,
            money_name,
            calling_code(extra.get("idd", {})),
            CONTINENTS[region],
            REGIONS[subregion],
            domains[0] if domains else "",
        ])
    return rows


def write_workbook_json(rows, path):
    cells = []
    for row_number, values in enumerate([HEADERS] + rows, start=1):
        for col, value in enumerate(values):
            if value != "":
                cells.append({"ref": f"{column_letter(col)}{row_number}",
                              "t": "s", "v": value})
    # One cell per line keeps the committed file readable and its diffs small.
    lines = ['{"sheets": [{"name": "Countries", "visible": true,',
             ' "widths": ' + json.dumps(WIDTHS) + ',',
             ' "cells": [']
    lines += ["  " + json.dumps(c, ensure_ascii=False) + "," for c in cells]
    lines[-1] = lines[-1].rstrip(",")
    lines += [' ]}]}']
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--world-countries", required=True,
                        help="countries.json of the unpacked npm package")
    parser.add_argument("--out", required=True, help="JSON file to write")
    args = parser.parse_args()
    with open(args.world_countries, encoding="utf-8") as f:
        world = json.load(f)
    rows = build_rows(world)
    write_workbook_json(rows, args.out)
    print(f"{len(rows)} countries written to {args.out}")


if __name__ == "__main__":
    main()
