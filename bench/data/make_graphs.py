#!/usr/bin/env python3
# Writes the graph fixtures of the layered-layout benchmark (deterministic; run from any
# folder). Each file holds nodes (id, size, a starting position in a grid) and directed
# edges; any layout tool can read them.
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def grid_position(i):
    return (i % 20) * 280, (i // 20) * 240


def write(name, description, nodes, edges):
    doc = {"name": name, "description": description, "nodes": nodes, "edges": edges}
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def schema_graph():
    # A database schema: 173 tables in modules, each with a few columns; 226 foreign keys
    # from a referencing table to the referenced one, most of them into a few core tables.
    rng = random.Random(173226)
    modules = ["account", "billing", "catalog", "order", "shipping", "support", "analytics",
               "content", "auth", "inventory", "hr", "finance"]
    tables = []
    for i in range(173):
        module = modules[i % len(modules)] if i >= len(modules) else modules[i]
        columns = rng.randint(3, 14)
        tables.append({"id": f"t{i}", "module": module, "columns": columns})
    nodes = []
    for i, t in enumerate(tables):
        x, y = grid_position(i)
        nodes.append({"id": t["id"], "label": f"{t['module']}_{i}", "width": 220,
                      "height": 32 + 22 * t["columns"], "x": x, "y": y})
    edges = set()
    ordered = []
    core = list(range(12))  # the first table of every module is a hub
    while len(ordered) < 226:
        src = rng.randrange(12, 173)
        r = rng.random()
        if r < 0.45:
            dst = rng.choice(core)
        elif r < 0.85:
            # a table of the same module made earlier
            same = [j for j in range(src) if tables[j]["module"] == tables[src]["module"]]
            dst = rng.choice(same)
        else:
            dst = rng.randrange(0, 173)
        if dst == src or (src, dst) in edges:
            continue
        edges.add((src, dst))
        ordered.append((src, dst))
    write("schema-173", "database schema: 173 tables, 226 foreign keys (referencing -> referenced)",
          nodes, [{"from": f"t{a}", "to": f"t{b}"} for a, b in ordered])


def random_graph():
    rng = random.Random(500800)
    nodes = []
    for i in range(500):
        x, y = grid_position(i)
        nodes.append({"id": f"n{i}", "width": rng.randrange(80, 201, 10),
                      "height": rng.randrange(40, 101, 10), "x": x, "y": y})
    edges = set()
    ordered = []
    while len(ordered) < 800:
        a, b = rng.randrange(500), rng.randrange(500)
        if a == b or (a, b) in edges:
            continue
        edges.add((a, b))
        ordered.append((a, b))
    write("random-500", "random directed graph: 500 nodes, 800 edges, cycles allowed",
          nodes, [{"from": f"n{a}", "to": f"n{b}"} for a, b in ordered])


if __name__ == "__main__":
    schema_graph()
    random_graph()
