// Stand-ins for the rendering screens and surfaces that are not built yet. Each function
// moves to its real file when that part of the renderer lands. (None are left.)
