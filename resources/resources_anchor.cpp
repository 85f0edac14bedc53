// Gives the resource library an object file of its own; the art itself is added by qt_add_resources.
namespace tavel { int resourcesAnchor = 0; }
