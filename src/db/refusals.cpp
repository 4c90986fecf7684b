/*
 * Builds the fixed table that turns a server's refusal of a statement into the Russian sentence
 * the user is shown. Each row pairs an SQLSTATE with a constraint name, or with an empty name, and
 * gives the message for that pair. The rows are grouped by cause: a catalog row still referenced,
 * a name that must stay unique, an impossible value, a value beyond the limits every report can
 * sum, an entry whose product is not its operation's, an id only the database assigns, a number a
 * column cannot hold, other users at the same time, closed payroll months, rights and a lost
 * connection. Several constraints share one message text, so the same sentence can answer
 * different refusals.
 */
#include "db/refusals.h"

namespace db {

namespace {

// PostgreSQL reports a violated foreign key, unique constraint and check constraint under these
// three SQLSTATEs, together with the name of the constraint. The rules below pair each of the
// three codes with such names. The rows with an empty name carry only a code.
const QString kForeignKey = QStringLiteral("23503");
const QString kUnique = QStringLiteral("23505");
const QString kCheck = QStringLiteral("23514");

} // namespace

// Returns the same vector on every call. It is built once, on the first call, and C++ makes the
// initialisation of a function-local static thread-safe, so the first call may come from any
// thread.
const std::vector<platform::RefusalRule> &refusals() {
    // Constraint names must be written exactly as the schema names them. A lower limit and an
    // upper limit on one column are separate constraints with separate rows: smena_cena_check
    // answers a negative price, and smena_cena_bound answers a price above 1 000 000. The
    // consumption of a material row likewise has smena_gds_use_f_qty_use_check, which requires
    // more than zero, and smena_gds_use_f_qty_use_bound, which requires 0,0001 to 1 000 000; that
    // lower end is kMinConsumption of value_bounds.h. Codes 40001 and 40P01 share one message, so
    // the user is asked to repeat the action in both cases.
    static const std::vector<platform::RefusalRule> rules{
        // Catalog rows that others still name.
        {kForeignKey, QStringLiteral("oper_vid_fkey"),
         QStringLiteral("Вид операции используется в операциях изделий. Удалить его нельзя.")},
        {kForeignKey, QStringLiteral("oper_i_id_fkey"),
         QStringLiteral("Изделие используется в операциях. Удалить его нельзя.")},
        {kForeignKey, QStringLiteral("smena_o_id_fkey"),
         QStringLiteral("Операция используется в записях журнала. Удалить её нельзя.")},
        {kForeignKey, QStringLiteral("smena_i_id_fkey"),
         QStringLiteral("Изделие используется в записях журнала. Удалить его нельзя.")},
        {kForeignKey, QStringLiteral("norm_o_id_fkey"),
         QStringLiteral("Операция уже удалена другим пользователем.")},
        {kForeignKey, QStringLiteral("smena_gds_use_id_smena_fkey"), QStringLiteral("Позиция уже удалена")},
        {kForeignKey, QStringLiteral("person_temp_id_smena_fkey"), QStringLiteral("Позиция уже удалена")},
        {kForeignKey, QStringLiteral("smena_corr_of_fkey"),
         QStringLiteral("К позиции заведены корректировки. Удалить её нельзя.")},

        // Names that must stay unique.
        {kUnique, QStringLiteral("vid_oper_vid_upper_key"), QStringLiteral("Такая операция уже заведена!")},
        {kUnique, QStringLiteral("oper_vid_naimen_i_id_key"),
         QStringLiteral("Операция с такими параметрами уже заведена!")},

        // Values that can never be right.
        {kCheck, QStringLiteral("smena_time_check"), QStringLiteral("Время не может быть больше 24 часов!")},
        {kCheck, QStringLiteral("smena_kol_vo_check"), QStringLiteral("Количество не может быть отрицательным!")},
        {kCheck, QStringLiteral("smena_brak_check"), QStringLiteral("Брак не может быть больше количества!")},
        {kCheck, QStringLiteral("smena_correction_hours_check"),
         QStringLiteral("В корректировке нет часов: они остаются в табеле закрытого месяца!")},
        {kCheck, QStringLiteral("smena_correction_self_check"),
         QStringLiteral("Корректировка не может относиться к самой себе!")},
        {kCheck, QStringLiteral("smena_data_check"),
         QStringLiteral("Дата записи должна быть в пределах с 2000 по 2100 год!")},
        {kCheck, QStringLiteral("smena_vvod_check"),
         QStringLiteral("Дата ввода записи должна быть в пределах с 2000 по 2100 год!")},
        {kCheck, QStringLiteral("h_tabel_year_check"), QStringLiteral("Год табеля должен быть от 2000 до 2100!")},
        {kCheck, QStringLiteral("smena_cena_check"), QStringLiteral("Цена не может быть отрицательной!")},
        {kCheck, QStringLiteral("smena_prize_check"), QStringLiteral("Премия не может быть отрицательной!")},
        {kCheck, QStringLiteral("smena_smena_check"), QStringLiteral("Смена должна быть от 1 до 4!")},
        {kCheck, QStringLiteral("smena_gds_use_f_qty_use_check"),
         QStringLiteral("Расход ТМЦ должен быть больше нуля!")},
        {kCheck, QStringLiteral("oper_cena_check"), QStringLiteral("Цена не может быть отрицательной!")},
        {kCheck, QStringLiteral("oper_cena_new_check"), QStringLiteral("Цена не может быть отрицательной!")},
        {kCheck, QStringLiteral("norm_price_check"), QStringLiteral("Цена не может быть отрицательной!")},
        {kCheck, QStringLiteral("norm_prize_check"), QStringLiteral("Премия не может быть отрицательной!")},
        {kCheck, QStringLiteral("h_tabel_days_check"),
         QStringLiteral("Часы дня в табеле не могут быть отрицательными!")},
        {kCheck, QStringLiteral("smena_ktu_check"), QStringLiteral("КТУ должен быть от 0,1 до 3!")},
        {kCheck, QStringLiteral("person_temp_ktu_check"), QStringLiteral("КТУ должен быть от 0,1 до 3!")},

        // Values beyond what every report can sum, and codes that name nobody.
        {kCheck, QStringLiteral("smena_kol_vo_bound"), QStringLiteral("Количество не может быть больше 1 000 000!")},
        {kCheck, QStringLiteral("smena_cena_bound"), QStringLiteral("Цена не может быть больше 1 000 000!")},
        {kCheck, QStringLiteral("smena_prize_bound"), QStringLiteral("Премия не может быть больше 1000 %!")},
        {kCheck, QStringLiteral("smena_f_gds_qty_use_check"),
         QStringLiteral("Расход ТМЦ записи должен быть от 0 до 1 000 000!")},
        {kCheck, QStringLiteral("smena_w_id_check"), QStringLiteral("Код работника должен быть больше нуля!")},
        {kCheck, QStringLiteral("h_tabel_w_id_check"), QStringLiteral("Код работника должен быть больше нуля!")},
        {kCheck, QStringLiteral("smena_gds_use_f_qty_use_bound"),
         QStringLiteral("Расход ТМЦ должен быть от 0,0001 до 1 000 000!")},
        {kCheck, QStringLiteral("norm_norma_check"), QStringLiteral("Норматив должен быть от 0 до 1 000 000!")},
        {kCheck, QStringLiteral("norm_price_bound"), QStringLiteral("Цена не может быть больше 1 000 000!")},
        {kCheck, QStringLiteral("norm_prize_bound"), QStringLiteral("Премия не может быть больше 1000 %!")},
        {kCheck, QStringLiteral("oper_cena_bound"), QStringLiteral("Цена не может быть больше 1 000 000!")},
        {kCheck, QStringLiteral("oper_cena_new_bound"), QStringLiteral("Цена не может быть больше 1 000 000!")},
        {kCheck, QStringLiteral("izdel_massa_check"),
         QStringLiteral("Масса изделия должна быть числом от 0 до 100 000 кг!")},

        // An entry makes its operation's product.
        {kForeignKey, QStringLiteral("smena_o_id_i_id_fkey"),
         QStringLiteral("Изделие записи должно быть изделием её операции!")},

        // Ids are the database's (the functions that guard them say so in Russian).
        {QStringLiteral("428C9"), {}, QStringLiteral("Номер новой записи присваивает база данных")},

        // Numbers the columns cannot hold.
        {QStringLiteral("22003"), {}, QStringLiteral("Число слишком большое!")},
        {QStringLiteral("22P02"), {}, QStringLiteral("Значение не является числом!")},

        // Other users at the same time.
        {QStringLiteral("40001"), {},
         QStringLiteral("Данные одновременно изменил другой пользователь, повторите действие")},
        {QStringLiteral("40P01"), {},
         QStringLiteral("Данные одновременно изменил другой пользователь, повторите действие")},
        {QStringLiteral("55P03"), {}, QStringLiteral("Данные заняты другим пользователем, повторите позже")},
        {QStringLiteral("57014"), {}, QStringLiteral("Сервер прервал слишком долгое действие. Повторите его позже.")},

        // Months closed for payroll. The system's functions say these in Russian themselves,
        // naming the month; these stand when a server's text comes without them.
        {QStringLiteral("KBC01"), {}, QStringLiteral("Месяц закрыт для расчёта зарплаты: изменять его записи нельзя.")},
        {QStringLiteral("KBC02"), {}, QStringLiteral("Месяц уже закрыт.")},
        {QStringLiteral("KBC03"), {}, QStringLiteral("В месяце есть непринятые позиции: закрыть его нельзя.")},
        {QStringLiteral("KBC04"), {}, QStringLiteral("Укажите причину.")},
        {QStringLiteral("KBC05"), {}, QStringLiteral("Месяц не закрыт: открывать нечего.")},

        // Rights.
        {QStringLiteral("42501"), {}, QStringLiteral("Недостаточно прав для этого действия.")},

        // The connection to the server.
        {QStringLiteral("08"), {},
         QStringLiteral("Связь с сервером базы данных прервана. Действие не выполнено; повторите его.")},
        {QStringLiteral("57P01"), {},
         QStringLiteral("Связь с сервером базы данных прервана. Действие не выполнено; повторите его.")},
    };
    // The reference stays valid after the return because the vector is a static that lives until
    // the program ends.
    return rules;
}

} // namespace db
