import type { ReportHeader, Sexo } from "../../bridge/types";
import { useComando } from "../../kit/command_hooks";
import { sexoDoCalculo } from "../../kit/patient_sex";
import { useRascunho } from "../../kit/drafts";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { formatarNumero } from "../../kit/numbers";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { numeroParaCampo } from "../../widgets/exam_texts";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import {
  CAMPOS_DO_FERRO,
  entradaDoFerro,
  FERRO_INICIAL,
  formularioDoFerro,
  intervaloDaDose,
  juntarLeituras,
  linhaDoExame,
  NOTA_DA_RESERVA_BAIXA,
  notaDoDeficit,
  valorDoExame,
  type ExameDeSangue,
  type FormularioDoFerro,
  type LeituraDaReserva,
  type PlanoDeFerro,
  type RascunhoDoFerro,
} from "./iron_plan";
import { numeroDaPesagem, origemDaPesagem, usePesagemDoPaciente } from "../../kit/patient_weighing";

// `sexo` null: unknown, and anemia is told only where both sexes agree.
export type PropsDaSecaoDeFerro = { nome: string; cabecalho: ReportHeader; sexo: Sexo | null };

export function SecaoDeFerro({ nome, cabecalho, sexo }: PropsDaSecaoDeFerro) {
  // Kept for the accepted patient while other sections are used. The weight
  // starts from her newest weighing (said under it), empty with none: a
  // weight that is no one's never makes a plan; as it starts it is nothing typed.
  const [rascunho, setRascunho] = useRascunho<RascunhoDoFerro>("ferro", FERRO_INICIAL);
  const pesagem = usePesagemDoPaciente(nome);
  const pesoDaPesagem = pesagem ? numeroDaPesagem(pesagem.pesoKg) : "";
  const form = formularioDoFerro(rascunho, pesoDaPesagem);
  const mudar = (campo: keyof FormularioDoFerro) => (texto: string) => setRascunho((f) => ({ ...f, [campo]: texto }));
  const inicialDe = (campo: keyof FormularioDoFerro) => (campo === "peso" ? pesoDaPesagem : "") || undefined;
  const origemDe = (campo: keyof FormularioDoFerro) =>
    campo === "peso" && pesagem && rascunho.peso === null ? origemDaPesagem(pesagem) : undefined;

  const { dados: exame } = useComando<ExameDeSangue | null>("ultimo_exame_de_sangue", { nome });
  const hemoglobina = valorDoExame(exame, "sangue_hemoglobina");
  const ferritina = valorDoExame(exame, "sangue_ferritina");
  const { dados: lida } = useComando<LeituraDaReserva>("ler_reserva_de_ferro", {
    ferritina,
    hemoglobina,
    sexo: sexoDoCalculo(sexo),
  });
  const { dados: comoHomem } = useComando<LeituraDaReserva>(
    "ler_reserva_de_ferro",
    { ferritina, hemoglobina, sexo: "male" },
    { pular: sexo !== null },
  );
  const reserva = sexo !== null ? lida : juntarLeituras(lida, comoHomem);
  const { dados: plano, erro } = useComando<PlanoDeFerro | null>("calcular_ferro", { entrada: entradaDoFerro(form) });

  return (
    <div className="colunas">
      <Painel titulo="Dados">
        {erro && <p className="avisos">{erro}</p>}
        {exame && (
          <div className="do-laudo">
            <p className="nota">{linhaDoExame(exame, reserva)}</p>
            {hemoglobina !== null && (
              <div className="acoes">
                <button
                  type="button"
                  className="secundario"
                  onClick={() => mudar("hemoglobina")(numeroParaCampo(hemoglobina, 1))}
                >
                  Usar esta hemoglobina
                </button>
              </div>
            )}
            {reserva?.stores === "low" && reserva.anemia === false && <p className="nota">{NOTA_DA_RESERVA_BAIXA}</p>}
          </div>
        )}
        {CAMPOS_DO_FERRO.map((c) => (
          <CampoNumerico
            key={c.campo}
            rotulo={c.rotulo}
            unidade={c.unidade}
            medida={c.medida}
            dica={c.dica}
            valor={form[c.campo]}
            inicial={inicialDe(c.campo)}
            origem={origemDe(c.campo)}
            aoMudar={mudar(c.campo)}
          />
        ))}
        <p className="nota">
          Fórmula de Ganzoni: (Hb desejada − Hb atual) × peso × 2,4 + reserva. Ferro sacarato (Noripurum EV), ampola de
          100 mg em 5 mL.
        </p>
      </Painel>
      <Painel
        titulo="Plano de reposição"
        acao={
          plano &&
          plano.deficitMg > 0 &&
          plano.doses.length > 0 && (
            <div className="acoes">
              <button type="button" onClick={() => window.print()}>
                Imprimir ou salvar PDF
              </button>
            </div>
          )
        }
      >
        {!plano ? (
          <p className="pendente">Informe o peso e a hemoglobina atual.</p>
        ) : plano.deficitMg <= 0 ? (
          <p className="pendente">
            {`Sem déficit a repor: a hemoglobina atual já alcança a meta de ${formatarNumero(plano.targetHemoglobinGdl, 1)} g/dL.`}
          </p>
        ) : (
          plano.doses.length > 0 && <LaudoDoFerro plano={plano} nome={nome} cabecalho={cabecalho} />
        )}
      </Painel>
    </div>
  );
}

function LaudoDoFerro({ plano, nome, cabecalho }: { plano: PlanoDeFerro; nome: string; cabecalho: ReportHeader }) {
  const identificacao: [string, string][] = [
    ["Paciente", nome.trim() || "—"],
    ["Data", formatarDia(hojeLocal())],
    ["Meta de hemoglobina", `${formatarNumero(plano.targetHemoglobinGdl, 1)} g/dL`],
    ["Reserva considerada", `${formatarNumero(plano.ironStoresMg, 0)} mg`],
  ];
  return (
    <article className="laudo">
      <CabecalhoDoLaudo cabecalho={cabecalho} />
      <h1>Reposição de ferro endovenoso</h1>
      <dl className="identificacao">
        {identificacao.map(([termo, valor]) => (
          <div key={termo}>
            <dt>{termo}</dt>
            <dd>{valor}</dd>
          </div>
        ))}
      </dl>
      <section className="secao-laudo">
        <LinhaDoLaudo
          rotulo="Déficit total de ferro"
          valor={`${formatarNumero(plano.deficitMg, 0)} mg`}
          nota={notaDoDeficit(plano)}
          medida="ferro_deficit"
          destaque
        />
      </section>
      <section className="secao-laudo">
        <h2>Aplicações</h2>
        <table className="segmentos">
          <thead>
            <tr>
              <th>Aplicação</th>
              <th className="num">Ferro</th>
              <th className="num">Ampolas</th>
              <th className="num">Diluição</th>
              <th className="num">Tempo mínimo</th>
              <th>Intervalo</th>
            </tr>
          </thead>
          <tbody>
            {plano.doses.map((d) => (
              <tr key={d.day}>
                <td>{d.day}</td>
                <td className="num">{`${formatarNumero(d.mg, 0)} mg`}</td>
                <td className="num">{formatarNumero(d.ampoules, 2)}</td>
                <td className="num">{`${formatarNumero(d.salineMl, 0)} mL`}</td>
                <td className="num">{`${formatarNumero(d.minutes, 0)} min`}</td>
                <td>{intervaloDaDose(d)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <p className="rodape-tabela">
          Diluir em soro fisiológico 0,9 %, por via endovenosa. Dose máxima de 200 mg por aplicação e 500 mg por semana:
          por isso alguns intervalos são de 72 horas.
        </p>
      </section>
      <p className="nota-laudo">
        Ferro sacarato (Noripurum EV), ampola de 100 mg em 5 mL. Cálculo por Ganzoni, com reserva de ferro conforme o
        peso. Conferir indicação, alergias e ferritina antes da primeira aplicação.
      </p>
    </article>
  );
}
