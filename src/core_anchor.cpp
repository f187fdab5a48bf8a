// Keeps the core library non-empty while its folders fill up.
namespace tavro_core_anchor {
int anchor = 0;
}
