#!/usr/bin/env python3
"""The baseline of benchmarks/bench_entity: the same SQL on the same rows
through Python's sqlite3, on a database of the same kind (a file in /dev/shm
or the temporary folder, WAL journal, synchronous off).

Prints "entity load: N ns" (one SELECT by id per call, its row fetched) and
"entity save: N ns" (one UPDATE by id and version per call, 1,000 calls in
one transaction, the commit counted in), each the median of 7 rounds.
"""
import os
import random
import sqlite3
import statistics
import tempfile
import time

FIRMS = 10000
SELECT = "SELECT ID, NAME, ADDRESS, VERSION, NOTE FROM FIRMS WHERE ID = ?"
UPDATE = ("UPDATE FIRMS SET NAME = ?, VERSION = VERSION + 1, NOTE = ? "
          "WHERE ID = ? AND VERSION = ?")


def per_call(rounds, calls, step):
    times = []
    for _ in range(rounds):
        start = time.perf_counter_ns()
        step(calls)
        times.append((time.perf_counter_ns() - start) / calls)
    return statistics.median(times)


def main():
    folder = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=folder) as work:
        db = sqlite3.connect(os.path.join(work, "base.db"), isolation_level=None)
        db.execute("PRAGMA journal_mode=WAL")
        db.execute("PRAGMA synchronous=OFF")
        db.execute("CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(80), "
                   "ADDRESS VARCHAR(10), VERSION INTEGER, NOTE VARCHAR(80))")
        db.execute("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %d) "
                   "INSERT INTO FIRMS (ID, NAME, ADDRESS, VERSION, NOTE) SELECT printf('F%%09d', I), "
                   "printf('Firma %%07d s.r.o.', (I * 104729) %% 1000003), NULL, 1, printf('note %%d', I) "
                   "FROM N" % FIRMS)
        versions = [1] * (FIRMS + 1)
        rand = random.Random(7)

        def load(n):
            for _ in range(n):
                row = db.execute(SELECT, ("F%09d" % (rand.randrange(FIRMS) + 1),)).fetchone()
                assert row is not None

        def save(n):
            db.execute("BEGIN IMMEDIATE")
            for _ in range(n):
                i = rand.randrange(FIRMS) + 1
                cur = db.execute(UPDATE, ("Firma s.r.o.", "saved", "F%09d" % i, versions[i]))
                if cur.rowcount != 1:
                    raise SystemExit("a save changed %d rows" % cur.rowcount)
                versions[i] += 1
            db.execute("COMMIT")

        print("entity load: %.0f ns" % per_call(7, 5000, load))
        print("entity save: %.0f ns" % per_call(7, 1000, save))
        db.close()


if __name__ == "__main__":
    main()
