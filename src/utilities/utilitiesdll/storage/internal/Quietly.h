#pragma once

// The action's result, or failure when it throws anything at all. For the operations that report only by result.
template <class Result, class Action>
Result Quietly(Result failure, Action&& action) noexcept
{
    try
    {
        return action();
    }
    catch (...)
    {
        return failure;
    }
}
