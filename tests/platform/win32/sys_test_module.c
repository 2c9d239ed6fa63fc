/* A tiny library that the module tests load by its Windows name "SysTestModule.dll". */
int SysTestModuleAdd(int a, int b)
{
    return a + b;
}
