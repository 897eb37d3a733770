import pelmorph

with pelmorph.open("valve.json") as doc:
    rectangles = [f for f in doc.features() if isinstance(f, pelmorph.Rectangle)]
    with doc.transaction():  # one undo step for them all
        for rectangle in rectangles:
            rectangle.corner_radius = min(rectangle.width, rectangle.height) / 4
            print(rectangle, "corner radius", rectangle.corner_radius, rectangle.box())
    doc.save()
    print("saved", doc.name)
